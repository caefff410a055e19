/*
 * Acts on modal Qt widgets through polling timers, which keep firing inside the nested event loop
 * of a dialog that blocks its caller. OnNextModalWidget therefore has to be called before the
 * blocking call; RunModal and OpensADialog wrap the two in that order. Waiting timers are kept in
 * one list, so that a test can drop those whose widget never came. The timers belong to the
 * application that TestApplication makes.
 */
#include "tests/support/modal_driver.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace huxtest {

namespace {

constexpr int kPollMilliseconds = 10;
constexpr int kMostModalWidgets = 16;

std::string Described(const QWidget* widget)
{
    if (!widget) return "none";
    return std::string(widget->metaObject()->className()) + " \"" + widget->windowTitle().toStdString() + "\"";
}

// Closes what a test left open, top first.
void CloseEveryModalWidget()
{
    // The bound ends the loop even if a widget refuses to close and stays the active one.
    for (int i = 0; i < kMostModalWidgets; ++i) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
    }
}

// The QPointers turn null once a timer has deleted itself, so cancelling later does not delete it
// twice.
std::vector<QPointer<QTimer>>& PendingTimers()
{
    static std::vector<QPointer<QTimer>> timers;
    return timers;
}

}  // namespace

// Owns the application until the tests end: destroyed among the static
// objects at exit, after Qt's own have gone, it would crash the process.
class ApplicationEnvironment : public ::testing::Environment {
public:
    explicit ApplicationEnvironment(std::unique_ptr<QApplication> application) : m_application(std::move(application))
    {}
    void TearDown() override { m_application.reset(); }

private:
    std::unique_ptr<QApplication> m_application;
};

QApplication& TestApplication()
{
    // QApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "hux_dialog_test";
    static char* argv[] = {name, nullptr};
    if (auto* running = qobject_cast<QApplication*>(QCoreApplication::instance())) return *running;
    // Qt picks its platform while the application is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto application = std::make_unique<QApplication>(argc, argv);
    // Taken before the move below empties the pointer.
    QApplication& made = *application;
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment(std::move(application)));
    return made;
}

void OnNextModalWidget(const std::function<bool(QWidget&)>& matches, const std::function<void(QWidget&)>& action,
                       const std::string& what, double seconds, bool required)
{
    // Lets an action wait for a dialog opened on top of one already showing. As a QPointer it
    // turns null if that widget is destroyed, so a new widget at the same address is not mistaken
    // for it.
    const QPointer<QWidget> before = QApplication::activeModalWidget();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    auto* timer = new QTimer(&TestApplication());
    // Captures by copy, because this function returns before the timer first fires.
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != before.data() && modal->isVisible() && matches(*modal)) {
            // Stopped before the action runs: the action may start an event loop of its own, in
            // which the timer would fire again. deleteLater is used because the timer is still
            // delivering its signal.
            timer->stop();
            timer->deleteLater();
            action(*modal);
            return;
        }
        // Checked after the match, so a widget seen at the last poll still counts.
        if (std::chrono::steady_clock::now() < deadline) return;
        timer->stop();
        timer->deleteLater();
        if (!required) return;
        ADD_FAILURE() << "no modal " << what << " appeared; the active modal widget is " << Described(modal);
        CloseEveryModalWidget();
    });
    timer->start(kPollMilliseconds);
    PendingTimers().emplace_back(timer);
}

void CancelPendingModalActions()
{
    for (const QPointer<QTimer>& timer : PendingTimers()) delete timer.data();
    PendingTimers().clear();
}

bool OpensADialog(const std::function<void()>& call)
{
    bool opened = false;
    OnNextModal<QDialog>(
        [&opened](QDialog& dialog) {
            opened = true;
            dialog.reject();
        },
        1.0, false);
    call();
    // A timer still waiting refers to the local `opened`, so it has to go before the return. This
    // drops the pending actions of other callers too.
    CancelPendingModalActions();
    return opened;
}

int RunModal(QDialog& dialog, const std::function<int()>& run, const std::function<void()>& steps)
{
    OnNextModalWidget([&dialog](QWidget& widget) { return &widget == &dialog; },
                      [&dialog, steps](QWidget&) {
                          steps();
                          // Steps that ended the dialog have hidden it; otherwise it is rejected
                          // here so that run() can return.
                          if (!dialog.isVisible()) return;
                          ADD_FAILURE() << "the steps left " << Described(&dialog) << " open";
                          dialog.reject();
                      },
                      Described(&dialog));
    return run();
}

bool ProcessEventsUntil(const std::function<bool()>& condition, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested first, so one that already holds succeeds even with zero seconds.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, kPollMilliseconds);
        // processEvents returns at once when nothing is pending; the sleep keeps the loop from
        // spinning.
        QThread::msleep(kPollMilliseconds);
    }
    return true;
}

void SaveScreenshotIfAsked(QWidget& widget, const std::string& name)
{
    const char* dir = std::getenv("HUX_SCREENSHOT_DIR");
    if (!dir || !*dir) return;
    EXPECT_TRUE(widget.grab().save(QString::fromStdString(std::string(dir) + "/" + name))) << name;
}

}  // namespace huxtest
