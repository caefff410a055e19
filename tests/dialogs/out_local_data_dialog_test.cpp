// The export options dialog as the operator drives it: the stations that
// the external database knows, each item carrying its own key; select all
// and clear; the default range from the host clock; both refusals; and the
// request handed over with a progress dialog whose bar counts the run's
// steps as the export thread walks them.
#include <QApplication>
#include <QDateTimeEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <optional>
#include <string>
#include <vector>

#include "core/station_keys.h"
#include "dialogs/caption_progress_ctrl.h"
#include "dialogs/local_data_export.h"
#include "dialogs/out_local_data_dlg.h"
#include "dialogs/out_local_progress_dlg.h"
#include "huxhost/host_control.h"
#include "reexport/export_busy.h"
#include "reexport/station_day.h"
#include "tests/dialogs/dialog_fixture.h"
#include "tests/support/plugin_work_dir.h"

namespace {

using huxtest::Click;
using huxtest::ConfirmNextMessage;
using huxtest::Engine;
using Dialog = COutLocalDataDlg;

// 2010-06-01 plus the day, at the time given.
CDateTime At(int day, int hour, int minute, int second = 0)
{
    return CDateTime(2010, 6, 1, hour, minute, second) + CDateTimeSpan(day, 0, 0, 0);
}

std::string Text(const CDateTime& time)
{
    return time.Format("%Y-%m-%d %H:%M:%S");
}

// What the dialog handed over, and the progress dialog it opened for it.
struct HandedOver {
    std::vector<std::string> keys;
    CDateTime start;
    CDateTime end;
    QPointer<COutLocalProgressDlg> progress;
    int total = -1;
};

class OutLocalDataDialogTest : public huxtest::PluginWorkDirTest {
protected:
    OutLocalDataDialogTest() { huxtest::TestApplication(); }

    void SetUp() override
    {
        PluginWorkDirTest::SetUp();
        UseDatabase(Engine::sqlite, 0);
        HostSetClock(At(0, 14, 37, 52));
        // Not in name order, so that a sorted list would show.
        HostDefineRTU(1204, "东湖", 5);
        HostDefineRTU(1300, "Bridge", 2);
        HostDefineRTU(1400, "Absent", 5);
        HostDefineRTU(1500, "闸(北)", 7);
        Db().AddStation("1204");
        Db().AddStation("1300");
        Db().AddStation("1500");
    }

    void TearDown() override
    {
        huxtest::CancelPendingModalActions();
        DestroyProgressDialogs();
        SetExportBusy(false);
        PluginWorkDirTest::TearDown();
    }

    // Runs the dialog with the operator's steps; the hand-over is recorded,
    // and accepted unless `refuse`.
    int Run(const std::function<void(Dialog&)>& steps, bool refuse = false)
    {
        Dialog dialog;
        dialog.m_calls.handOver = [this, refuse](const std::vector<std::string>& keys, const CDateTime& start,
                                                 const CDateTime& end, QObject* window) {
            auto* progress = qobject_cast<COutLocalProgressDlg*>(window);
            int lower = 0;
            int upper = -1;
            if (progress) progress->ProgressBar()->GetRange(lower, upper);
            handedOver = HandedOver{keys, start, end, progress, upper};
            return !refuse;
        };
        dialog.m_calls.stopRun = [] {};
        const int result = huxtest::RunDialog(dialog, [&dialog, &steps] { steps(dialog); });
        range = {dialog.m_startTime, dialog.m_endTime};
        return result;
    }

    static QListWidget& List(const Dialog& dialog) { return *dialog.Control<QListWidget>(Dialog::kStationList); }
    static QDateTimeEdit& Picker(const Dialog& dialog, int id) { return *dialog.Control<QDateTimeEdit>(id); }

    static std::vector<std::string> Items(const Dialog& dialog)
    {
        std::vector<std::string> items;
        for (int row = 0; row < List(dialog).count(); ++row)
            items.push_back(List(dialog).item(row)->text().toStdString());
        return items;
    }

    static std::vector<bool> Ticks(const Dialog& dialog)
    {
        std::vector<bool> ticks;
        for (int row = 0; row < List(dialog).count(); ++row)
            ticks.push_back(List(dialog).item(row)->checkState() == Qt::Checked);
        return ticks;
    }

    static void Tick(const Dialog& dialog, int row) { List(dialog).item(row)->setCheckState(Qt::Checked); }

    // As the operator sets a picker: the calendar fields as they show.
    static void SetPicker(const Dialog& dialog, int id, const CDateTime& time)
    {
        CDateTime::Fields f;
        time.GetFields(f);
        Picker(dialog, id)
            .setDateTime(
                QDateTime(QDate(f.year, f.month, f.day), QTime(f.hour, f.minute), Picker(dialog, id).timeSpec()));
    }

    static void SetRange(const Dialog& dialog, const CDateTime& start, const CDateTime& end)
    {
        SetPicker(dialog, Dialog::kStartPicker, start);
        SetPicker(dialog, Dialog::kEndPicker, end);
    }

    static void Export(const Dialog& dialog) { Click(dialog.Control<QPushButton>(kIdOk)); }

    std::optional<HandedOver> handedOver;
    std::pair<CDateTime, CDateTime> range;
};

// Only the stations of ST_STBPRP_B, in RTU id order, unticked, each as
// name(key); an RTU name with parentheses keeps its own key.
TEST_F(OutLocalDataDialogTest, ListsTheKnownStationsInRtuOrderUnticked)
{
    Run([](Dialog& dialog) {
        EXPECT_EQ(Items(dialog), (std::vector<std::string>{"东湖(1204)", "Bridge(1300)", "闸(北)(1500)"}));
        EXPECT_EQ(Ticks(dialog), std::vector<bool>(3, false));
        Tick(dialog, 2);
        EXPECT_EQ(dialog.TickedStationKeys(), std::vector<std::string>{"1500"});
        EXPECT_EQ(dialog.windowTitle().toStdString(), "本地数据导出选项");
        EXPECT_EQ(dialog.palette().color(QPalette::Window), QColor(239, 239, 255));
        EXPECT_EQ(List(dialog).palette().color(QPalette::Base), QColor(239, 239, 255)) << "the list's own background";
        dialog.reject();
    });
}

// Two RTUs mapped to one code are two items; ticked both, the station goes
// twice into the request. An RTU whose mapped code is empty is listed
// under the key its rows are written under.
TEST_F(OutLocalDataDialogTest, TwoRtusOfOneCodeAreTwoItems)
{
    SetStationCodeMap({{1204, "60101500"}, {1300, "60101500"}, {1500, ""}});
    Db().AddStation("60101500");
    Run([](Dialog& dialog) {
        EXPECT_EQ(Items(dialog), (std::vector<std::string>{"东湖(60101500)", "Bridge(60101500)", "闸(北)(1500)"}));
        Click(dialog.Control<QPushButton>(Dialog::kIdSelectAll));
        EXPECT_EQ(dialog.TickedStationKeys(), (std::vector<std::string>{"60101500", "60101500", "1500"}));
        dialog.reject();
    });
}

TEST_F(OutLocalDataDialogTest, SelectAllTicksEveryItemAndClearUnticksThem)
{
    Run([](Dialog& dialog) {
        Tick(dialog, 1);
        Click(dialog.Control<QPushButton>(Dialog::kIdSelectAll));
        EXPECT_EQ(Ticks(dialog), std::vector<bool>(3, true));
        Click(dialog.Control<QPushButton>(Dialog::kIdClear));
        EXPECT_EQ(Ticks(dialog), std::vector<bool>(3, false));
        EXPECT_TRUE(dialog.TickedStationKeys().empty());
        dialog.reject();
    });
    EXPECT_FALSE(handedOver) << "exit hands nothing over";
}

struct ClockCase {
    CDateTime now;
    CDateTime end;
};

// The end rounded down to five minutes of the host clock, seconds dropped;
// the start 365 days before; both shown without seconds.
TEST_F(OutLocalDataDialogTest, TheDefaultRangeEndsAtTheHostClockRoundedDownToFiveMinutes)
{
    const ClockCase cases[] = {
        {At(0, 14, 37, 52), At(0, 14, 35)},
        {At(0, 14, 35, 0), At(0, 14, 35)},
        {At(0, 0, 4, 59), At(0, 0, 0)},
        {At(0, 23, 59, 59), At(0, 23, 55)},
    };
    for (const ClockCase& c : cases) {
        HostSetClock(c.now);
        Run([](Dialog& dialog) { dialog.reject(); });
        EXPECT_EQ(Text(range.second), Text(c.end)) << Text(c.now);
        EXPECT_EQ(Text(range.first), Text(c.end - CDateTimeSpan(365, 0, 0, 0))) << Text(c.now);
    }
    HostSetClock(At(0, 14, 37, 52));
    Run([](Dialog& dialog) {
        EXPECT_EQ(Picker(dialog, Dialog::kEndPicker).text().toStdString(), "2010年06月01日 14:35");
        EXPECT_EQ(Picker(dialog, Dialog::kStartPicker).text().toStdString(), "2009年06月01日 14:35");
        dialog.reject();
    });
}

struct RefusalCase {
    const char* what;
    bool busy;
    CDateTime start;
    CDateTime end;
    const char* message;
};

// Each refusal leaves the dialog open and hands nothing over; a run under
// way is refused whatever the times.
TEST_F(OutLocalDataDialogTest, ExportIsRefusedWhileARunIsUnderWayAndForARangeThatHoldsNothing)
{
    const RefusalCase cases[] = {
        {"busy", true, At(0, 0, 0), At(1, 0, 0), kExportBusyMessage},
        {"busy over an empty range", true, At(1, 0, 0), At(1, 0, 0), kExportBusyMessage},
        {"start equal to end", false, At(1, 0, 0), At(1, 0, 0), kStartNotBeforeEndMessage},
        {"start after end", false, At(2, 0, 0), At(1, 0, 0), kStartNotBeforeEndMessage},
    };
    for (const RefusalCase& c : cases) {
        SetExportBusy(c.busy);
        Run([&c](Dialog& dialog) {
            Tick(dialog, 0);
            SetRange(dialog, c.start, c.end);
            std::string seen;
            ConfirmNextMessage(seen);
            Export(dialog);
            EXPECT_EQ(seen, c.message) << c.what;
            EXPECT_TRUE(dialog.isVisible()) << c.what;
            dialog.reject();
        });
        EXPECT_FALSE(handedOver) << c.what;
    }
}

TEST_F(OutLocalDataDialogTest, NoTickedStationClosesTheDialogWithNoRun)
{
    EXPECT_EQ(Run([](Dialog& dialog) { Export(dialog); }), QDialog::Accepted);
    EXPECT_FALSE(handedOver);
}

// Ticked stations in list order, the times as the pickers show them, and
// a progress dialog open for the run, its bar over every station-day.
TEST_F(OutLocalDataDialogTest, ExportHandsTheRequestOverWithItsProgressDialog)
{
    const int result = Run([](Dialog& dialog) {
        Tick(dialog, 2);
        Tick(dialog, 0);
        SetRange(dialog, At(0, 8, 0), At(1, 8, 1));
        Export(dialog);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    ASSERT_TRUE(handedOver);
    EXPECT_EQ(handedOver->keys, (std::vector<std::string>{"1204", "1500"}));
    EXPECT_EQ(Text(handedOver->start), Text(At(0, 8, 0)));
    EXPECT_EQ(Text(handedOver->end), Text(At(1, 8, 1)));
    ASSERT_FALSE(handedOver->progress.isNull()) << "the run's window outlives the options dialog";
    EXPECT_TRUE(handedOver->progress->isVisible());
    EXPECT_EQ(handedOver->total, 4) << "two stations over one day and one minute: two days each";
}

// The exact 365 days of the default are 365 steps, as the thread walks
// them, not one more from a rounding up in floating point.
TEST_F(OutLocalDataDialogTest, TheDefaultRangeGives365StepsPerStation)
{
    Run([](Dialog& dialog) {
        Click(dialog.Control<QPushButton>(Dialog::kIdSelectAll));
        Export(dialog);
    });
    ASSERT_TRUE(handedOver);
    EXPECT_EQ(handedOver->total, 3 * 365);
    EXPECT_EQ(StationDaySteps(handedOver->start, handedOver->end), 365);
}

// A hand-over that the frame refuses (no export thread) takes its progress
// dialog back down and keeps the options dialog open.
TEST_F(OutLocalDataDialogTest, ARefusedHandOverLeavesNoProgressDialog)
{
    Run(
        [](Dialog& dialog) {
            Tick(dialog, 0);
            SetRange(dialog, At(0, 0, 0), At(1, 0, 0));
            std::string seen;
            ConfirmNextMessage(seen);
            Export(dialog);
            EXPECT_EQ(seen, kExportBusyMessage);
            EXPECT_TRUE(dialog.isVisible());
            dialog.reject();
        },
        true);
    ASSERT_TRUE(handedOver);
    EXPECT_TRUE(handedOver->progress.isNull());
}

struct StepsCase {
    size_t stations;
    CDateTime start;
    CDateTime end;
    int steps;
};

TEST(RunSteps, OneStepPerStationAndDayTheLastDayShorter)
{
    const StepsCase cases[] = {
        {2, At(0, 8, 0), At(1, 8, 1), 4},          {3, At(0, 0, 0), At(2, 0, 0), 6}, {1, At(0, 0, 0), At(1, 6, 0), 2},
        {1, At(-365, 14, 35), At(0, 14, 35), 365}, {2, At(0, 0, 0), At(0, 0, 0), 0}, {0, At(0, 0, 0), At(9, 0, 0), 0},
    };
    for (const StepsCase& c : cases)
        EXPECT_EQ(RunSteps(c.stations, c.start, c.end), c.steps) << c.stations << " " << Text(c.start);
}

}  // namespace

// The list has the focus at open, with no item selected or current, so
// that nothing is highlighted until the operator moves in it.
TEST_F(OutLocalDataDialogTest, OpensWithTheFocusOnTheListAndNoItemSelected)
{
    Run([](Dialog& dialog) {
        huxtest::AwaitActive(dialog);
        EXPECT_EQ(dialog.focusWidget(), &List(dialog));
        EXPECT_EQ(QApplication::focusWidget(), &List(dialog));
        EXPECT_TRUE(List(dialog).selectedItems().isEmpty());
        EXPECT_EQ(List(dialog).currentItem(), nullptr);
        EXPECT_TRUE(dialog.Control<QPushButton>(kIdOk)->isDefault());
        dialog.reject();
    });
}

struct EnterCase {
    const char* where;
    int focusId;  // 0: where the dialog put it at open
    bool closes;
    int result;  // when it closes
    std::vector<bool> ticks;
};

// Enter presses the button that has the focus, or else 导出数据.
TEST_F(OutLocalDataDialogTest, EnterPressesTheFocusedButtonOrElseExport)
{
    const EnterCase cases[] = {
        {"at open", 0, true, QDialog::Accepted, {false, false, false}},
        {"退出", kIdCancel, true, QDialog::Rejected, {false, false, false}},
        {"全选", Dialog::kIdSelectAll, false, 0, {true, true, true}},
        {"a picker", Dialog::kStartPicker, true, QDialog::Accepted, {false, false, false}},
    };
    for (const EnterCase& c : cases) {
        bool closed = false;
        std::vector<bool> ticks;
        const int result = Run([&c, &closed, &ticks](Dialog& dialog) {
            huxtest::AwaitActive(dialog);
            if (c.focusId != 0) dialog.Control<QWidget>(c.focusId)->setFocus(Qt::TabFocusReason);
            QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
            ticks = Ticks(dialog);
            closed = !dialog.isVisible();
            if (!closed) dialog.reject();
        });
        EXPECT_EQ(closed, c.closes) << c.where;
        EXPECT_EQ(closed ? result : 0, c.result) << c.where;
        EXPECT_EQ(ticks, c.ticks) << c.where;
        EXPECT_FALSE(handedOver) << c.where;
    }
}

// A second options dialog opened during a run is modal to the host's window
// only: the host's window takes no click, the run's progress window does,
// and its 停止 reaches the export thread. Clicks go through the windows, as
// the window system delivers them, so that a blocked window drops them.
TEST_F(OutLocalDataDialogTest, StopStaysReachableWithASecondOptionsDialogOpen)
{
    QMainWindow host;
    auto* hostButton = new QPushButton("host", &host);
    host.setCentralWidget(hostButton);
    host.show();
    HostSetMainWindow(static_cast<QWidget*>(&host));
    int stops = 0;
    const QPointer<COutLocalProgressDlg> progress = COutLocalProgressDlg::OpenForRun(10, [&stops] { ++stops; });
    SetExportBusy(true);
    int hostClicks = 0;
    QObject::connect(hostButton, &QPushButton::clicked, [&hostClicks] { ++hostClicks; });
    const auto clickThroughWindow = [](QWidget& button) {
        QWidget* window = button.window();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, button.mapTo(window, button.rect().center()));
    };
    bool opened = false;
    huxtest::OnNextModal<Dialog>([&](Dialog& second) {
        opened = true;
        EXPECT_EQ(second.parentWidget(), &host);
        EXPECT_EQ(second.windowModality(), Qt::WindowModal);
        clickThroughWindow(*hostButton);
        ASSERT_FALSE(progress.isNull());
        clickThroughWindow(*progress->Control<QPushButton>(COutLocalProgressDlg::kStopButton));
        second.reject();
    });
    ExportLocalData(
        {[](const std::vector<std::string>&, const CDateTime&, const CDateTime&, QObject*) { return true; }, [] {}});
    HostSetMainWindow(nullptr);
    EXPECT_TRUE(opened);
    EXPECT_EQ(hostClicks, 0) << "the host's window waits for the dialog";
    EXPECT_EQ(stops, 1) << "停止 asked the export thread to stop";
}
