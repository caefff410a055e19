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

std::vector<QPointer<QTimer>>& PendingTimers()
{
    static std::vector<QPointer<QTimer>> timers;
    return timers;
}

}  // namespace

QApplication& TestApplication()
{
    static int argc = 1;
    static char name[] = "hux_dialog_test";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QApplication> application;
    if (!application) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QApplication>(argc, argv);
    }
    return *application;
}

void OnNextModalWidget(const std::function<bool(QWidget&)>& matches, const std::function<void(QWidget&)>& action,
                       const std::string& what, double seconds, bool required)
{
    const QPointer<QWidget> before = QApplication::activeModalWidget();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    auto* timer = new QTimer(&TestApplication());
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != before.data() && modal->isVisible() && matches(*modal)) {
            timer->stop();
            timer->deleteLater();
            action(*modal);
            return;
        }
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

int RunModal(QDialog& dialog, const std::function<int()>& run, const std::function<void()>& steps)
{
    OnNextModalWidget([&dialog](QWidget& widget) { return &widget == &dialog; },
                      [&dialog, steps](QWidget&) {
                          steps();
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
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, kPollMilliseconds);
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
