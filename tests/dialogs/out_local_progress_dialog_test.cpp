// The progress dialog of a re-export run, fed the export thread's messages
// as its relay delivers them: how it is opened and its bar set up, the text
// of each step, its Stop, what the close box and Escape do (nothing), and
// that it is freed exactly once, at done or with its owner.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/caption_progress_ctrl.h"
#include "dialogs/out_local_progress_dlg.h"
#include "huxhost/host_control.h"
#include "reexport/progress_relay.h"
#include "tests/support/modal_driver.h"

namespace {

using Dialog = COutLocalProgressDlg;

class ProgressDialogTest : public ::testing::Test {
protected:
    ProgressDialogTest() { huxtest::TestApplication(); }

    void SetUp() override
    {
        window = std::make_unique<QMainWindow>();
        HostSetMainWindow(static_cast<QWidget*>(window.get()));
    }

    void TearDown() override
    {
        DestroyProgressDialogs();
        HostSetMainWindow(nullptr);
    }

    // The deferred deletes run, as at the next pass of the event loop.
    static void NextPass()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static void Progress(Dialog& dialog, uintptr_t step)
    {
        OutLocalEvent event(kWmOutLocalProgress, step);
        QCoreApplication::sendEvent(&dialog, &event);
    }

    static std::string Caption(const Dialog& dialog) { return dialog.ProgressBar()->GetWindowText().toStdString(); }

    // Made in SetUp, once the application exists.
    std::unique_ptr<QMainWindow> window;
    int stops = 0;
    const std::function<void()> countStops = [this] { ++stops; };
};

TEST_F(ProgressDialogTest, OpenedForARunItIsModelessUnderTheMainWindowWithItsBarSetUp)
{
    Dialog* dialog = Dialog::OpenForRun(730, countStops);
    EXPECT_EQ(dialog->parentWidget(), window.get());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(dialog->windowTitle().toStdString(), kProgressCaption);
    EXPECT_EQ(dialog->Control<QPushButton>(Dialog::kStopButton)->text().toStdString(), "停止");

    const CCaptionProgressCtrl* bar = dialog->ProgressBar();
    ASSERT_NE(bar, nullptr) << "control 4004 is the caption progress control";
    int lower = -1;
    int upper = -1;
    bar->GetRange(lower, upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 730);
    EXPECT_EQ(bar->GetPos(), 0);
    EXPECT_EQ(bar->GetStep(), 1);
    EXPECT_TRUE(bar->GetShowText());
    EXPECT_EQ(bar->GetBarColor(), QColor(0, 0, 0));
    EXPECT_EQ(bar->GetTextColorOverBackground(), QColor(0, 0, 255));
    EXPECT_EQ(bar->GetTextColorOverBar(), QColor(0, 255, 0));
    EXPECT_EQ(bar->GetBackgroundColor(), QGuiApplication::palette().color(QPalette::Base)) << "left as it was";
    EXPECT_EQ(Caption(*dialog), "");
    EXPECT_EQ(dialog->palette().color(QPalette::Window), QColor(239, 239, 255));
}

struct StepCase {
    int total;
    std::vector<uintptr_t> steps;
    std::string caption;
};

// One step of the bar per message; the text is the message's step over the
// whole range, with one decimal.
TEST_F(ProgressDialogTest, EachProgressMessageSetsTheDoneTextAndStepsTheBarOnce)
{
    const StepCase cases[] = {
        {730, {73}, "已完成 10.0%"},
        {6, {1, 2, 3}, "已完成 50.0%"},
        {3, {1}, "已完成 33.3%"},
        {6, {1, 2, 3, 4, 5, 6}, "已完成 100.0%"},
    };
    for (const StepCase& c : cases) {
        Dialog* dialog = Dialog::OpenForRun(c.total, countStops);
        for (const uintptr_t step : c.steps) Progress(*dialog, step);
        EXPECT_EQ(Caption(*dialog), c.caption) << c.total;
        EXPECT_EQ(dialog->ProgressBar()->GetPos(), static_cast<int>(c.steps.size())) << c.total;
        EXPECT_TRUE(dialog->isVisible());
        delete dialog;
    }
}

// A range that holds nothing reads as nothing done, never as a division by
// zero.
TEST_F(ProgressDialogTest, AnEmptyRangeReadsNothingDone)
{
    Dialog* dialog = Dialog::OpenForRun(0, countStops);
    Progress(*dialog, 1);
    EXPECT_EQ(Caption(*dialog), "已完成 0.0%");
}

// Stop asks the export thread, once per click, and only when the dialog has
// one; the dialog stays until done.
TEST_F(ProgressDialogTest, StopAsksTheWorkerWhenItHasOneAndTheDialogStays)
{
    Dialog* orphan = Dialog::OpenForRun(6, {});
    QTest::mouseClick(orphan->Control<QPushButton>(Dialog::kStopButton), Qt::LeftButton);
    EXPECT_TRUE(orphan->isVisible());

    Dialog* dialog = Dialog::OpenForRun(6, countStops);
    const QPointer<Dialog> watched(dialog);
    QTest::mouseClick(dialog->Control<QPushButton>(Dialog::kStopButton), Qt::LeftButton);
    EXPECT_EQ(stops, 1);
    QTest::mouseClick(dialog->Control<QPushButton>(Dialog::kStopButton), Qt::LeftButton);
    EXPECT_EQ(stops, 2);
    NextPass();
    ASSERT_FALSE(watched.isNull());
    EXPECT_TRUE(dialog->isVisible());
}

// The close box and Escape neither stop the run nor close or free the dialog.
TEST_F(ProgressDialogTest, TheCloseBoxAndEscapeDoNothing)
{
    Dialog* dialog = Dialog::OpenForRun(6, countStops);
    const QPointer<Dialog> watched(dialog);
    EXPECT_FALSE(dialog->close());
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTest::keyClick(dialog->Control<QPushButton>(Dialog::kStopButton), Qt::Key_Escape);
    NextPass();
    ASSERT_FALSE(watched.isNull());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(stops, 0);
    Progress(*dialog, 3);
    EXPECT_EQ(Caption(*dialog), "已完成 50.0%") << "it still follows the run";
}

// Through the run's relay, as the export thread reports: the done hides the
// dialog at once and frees it at the next pass, once, also when its owner
// goes in between.
TEST_F(ProgressDialogTest, DoneThroughTheRelayHidesTheDialogAndFreesItOnce)
{
    for (const bool ownerGoesFirst : {false, true}) {
        if (!window) window = std::make_unique<QMainWindow>();
        HostSetMainWindow(static_cast<QWidget*>(window.get()));
        Dialog* dialog = Dialog::OpenForRun(2, countStops);
        const QPointer<Dialog> watched(dialog);
        auto* relay = new ProgressRelay(dialog);
        relay->PostProgress(1);
        relay->PostProgress(2);
        relay->PostDone();
        QCoreApplication::sendPostedEvents(relay);
        ASSERT_FALSE(watched.isNull());
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(Caption(*dialog), "已完成 100.0%");
        if (ownerGoesFirst) window.reset();
        NextPass();
        EXPECT_TRUE(watched.isNull()) << ownerGoesFirst;
    }
}

// An owner window that goes takes the dialog along; the run's messages that
// follow are dropped by the relay.
TEST_F(ProgressDialogTest, AnOwnerThatGoesTakesTheDialogAlong)
{
    const QPointer<Dialog> dialog = Dialog::OpenForRun(6, countStops);
    auto* relay = new ProgressRelay(dialog.data());
    window.reset();
    EXPECT_TRUE(dialog.isNull());
    relay->PostProgress(1);
    relay->PostDone();
    const QPointer<ProgressRelay> watchedRelay(relay);
    NextPass();
    EXPECT_TRUE(watchedRelay.isNull()) << "the relay went at its done";
}

// At the plug-in's exit every progress dialog goes at once, owned or not,
// and nothing else does.
TEST_F(ProgressDialogTest, DestroyingTheProgressDialogsTakesThemAllAtOnce)
{
    const QPointer<QMainWindow> owner(window.get());
    const QPointer<Dialog> owned = Dialog::OpenForRun(6, countStops);
    HostSetMainWindow(nullptr);
    const QPointer<Dialog> ownerless = Dialog::OpenForRun(6, countStops);
    EXPECT_EQ(ownerless->parentWidget(), nullptr);
    DestroyProgressDialogs();
    EXPECT_TRUE(owned.isNull());
    EXPECT_TRUE(ownerless.isNull());
    EXPECT_FALSE(owner.isNull());
}

}  // namespace
