// Driving Qt dialogs from a test: the application of the test process
// (offscreen), and actions run on a modal dialog from inside its own modal
// loop, as an operator acts on it.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QWidget>
#include <functional>
#include <string>
#include <typeinfo>

namespace huxtest {

// The process's QApplication on the offscreen platform, made on first use.
QApplication& TestApplication();

// Runs `action` once a modal widget that `matches` is the active modal
// widget (and is not the one active now), from within its modal loop. When
// the widget is `required` and `seconds` pass without one, the test fails
// naming the modal widget seen, and every modal widget is closed so that the
// test does not hang.
void OnNextModalWidget(const std::function<bool(QWidget&)>& matches, const std::function<void(QWidget&)>& action,
                       const std::string& what, double seconds = 10.0, bool required = true);

template <class Widget>
void OnNextModal(const std::function<void(Widget&)>& action, double seconds = 10.0, bool required = true)
{
    OnNextModalWidget([](QWidget& widget) { return dynamic_cast<Widget*>(&widget) != nullptr; },
                      [action](QWidget& widget) { action(dynamic_cast<Widget&>(widget)); }, typeid(Widget).name(),
                      seconds, required);
}

// Runs the steps on the dialog once its modal loop runs (`run` starts it and
// gives its result). Steps that leave it open fail the test, and it is
// closed.
int RunModal(QDialog& dialog, const std::function<int()>& run, const std::function<void()>& steps);

// Drops every action still waiting for its modal widget (a test's end).
void CancelPendingModalActions();

// Whether the call opened a modal dialog within a second; one that it
// opened is rejected.
bool OpensADialog(const std::function<void()>& call);

// Processes events until the condition holds, for at most `seconds`.
bool ProcessEventsUntil(const std::function<bool()>& condition, double seconds = 10.0);

// Writes the widget's image to $HUX_SCREENSHOT_DIR/name when that is set,
// for a person to look at (scripts/screenshots sets it).
void SaveScreenshotIfAsked(QWidget& widget, const std::string& name);

}  // namespace huxtest
