// Progress and done of a re-export run on their way from the export thread
// to the progress window: posted as Qt events to a relay object that lives
// on the window's thread (the GUI thread) and holds the window by QPointer,
// checked there. A message to a window that has gone is dropped; the export
// thread never reads the QPointer, which would race with the window's end.
#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <cstdint>

#include "reexport/outlocal_messages.h"

// A private message as a Qt event: its number is the event type.
class OutLocalEvent : public QEvent {
public:
    OutLocalEvent(uint32_t message, uintptr_t wParam);
    uintptr_t wParam() const { return m_wParam; }

private:
    uintptr_t m_wParam;
};

// One run's relay. Made by the hand-over on the window's thread; from then
// on it owns itself: it goes once the done message has reached it. The
// export thread posts to it until it posts done, never after.
class ProgressRelay : public QObject {
    Q_OBJECT
public:
    explicit ProgressRelay(QObject* window);
    ~ProgressRelay() override;

    // From any thread.
    void PostProgress(uintptr_t step);
    void PostDone();

    // On the GUI thread once no export thread posts any more (shut-down,
    // before the library is unloaded): the relays of this thread hand their
    // messages still queued to their windows and go, so that no event of
    // the plug-in's outlives it.
    static void FlushRelaysOfThisThread();

protected:
    bool event(QEvent* event) override;

private:
    QPointer<QObject> m_window;
};
