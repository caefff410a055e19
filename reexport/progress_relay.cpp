/*
 * Carries run messages across threads through Qt's event queue: posting queues an event on the
 * relay, whose handler passes it synchronously to the window. Each relay is listed under one lock
 * from construction to destruction, so that shut-down can find those still alive. Done normally
 * ends a relay; the flush deletes the rest.
 */
#include "reexport/progress_relay.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <vector>

#include "base/mutex.h"

namespace {

// Every relay that exists, for the flush at shut-down.
struct RelayList {
    Mutex lock;
    std::vector<ProgressRelay*> relays GUARDED_BY(lock);
};

RelayList& Relays()
{
    static RelayList list;
    return list;
}

// Copied out so that the lock is free again before the flush deletes relays: the destructor takes
// it too.
std::vector<QPointer<ProgressRelay>> RelaysOfThisThread()
{
    RelayList& list = Relays();
    LockGuard<Mutex> guard(list.lock);
    std::vector<QPointer<ProgressRelay>> mine;
    for (ProgressRelay* relay : list.relays) {
        if (relay->thread() == QThread::currentThread()) mine.emplace_back(relay);
    }
    return mine;
}

}  // namespace

// 3024 and 3026 lie above QEvent::User (1000), clear of Qt's own types.
OutLocalEvent::OutLocalEvent(uint32_t message, uintptr_t wParam)
    : QEvent(static_cast<QEvent::Type>(message)), m_wParam(wParam)
{}

ProgressRelay::ProgressRelay(QObject* window) : m_window(window)
{
    if (window && window->thread() != thread()) moveToThread(window->thread());
    RelayList& list = Relays();
    LockGuard<Mutex> guard(list.lock);
    list.relays.push_back(this);
}

ProgressRelay::~ProgressRelay()
{
    RelayList& list = Relays();
    LockGuard<Mutex> guard(list.lock);
    list.relays.erase(std::remove(list.relays.begin(), list.relays.end(), this), list.relays.end());
}

void ProgressRelay::PostProgress(uintptr_t step)
{
    QCoreApplication::postEvent(this, new OutLocalEvent(kWmOutLocalProgress, step));
}

void ProgressRelay::PostDone()
{
    QCoreApplication::postEvent(this, new OutLocalEvent(kWmOutLocalDone, 0));
}

void ProgressRelay::FlushRelaysOfThisThread()
{
    for (const QPointer<ProgressRelay>& relay : RelaysOfThisThread()) {
        if (relay) QCoreApplication::sendPostedEvents(relay.data());
        // Deletes also a relay that never got done; null if delivery already destroyed it.
        delete relay.data();
    }
}

bool ProgressRelay::event(QEvent* event)
{
    const auto type = static_cast<uint32_t>(event->type());
    if (type != kWmOutLocalProgress && type != kWmOutLocalDone) return QObject::event(event);
    if (m_window) QCoreApplication::sendEvent(m_window.data(), event);
    // Deferred, since the relay is still inside its own handler.
    if (type == kWmOutLocalDone) deleteLater();
    return true;
}
