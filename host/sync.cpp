/*
 * Implements waitable events as a flag under a mutex with a condition variable. A wait on one
 * event sleeps on that event's own variable, while a wait on several registers a local variable
 * with each of them and sleeps on that, so setting an event wakes both kinds. Locks are taken in
 * one order, the shared mutex before an event's own; reversing it could deadlock.
 */
#include "host/sync.h"

#include <algorithm>

namespace {

// One mutex orders every wait on several events against Set on any of them,
// so that no signal slips between the check and the sleep.
Mutex g_multiWaitMutex;

using Clock = std::chrono::steady_clock;

Clock::time_point DeadlineAfter(uint32_t milliseconds)
{
    return Clock::now() + std::chrono::milliseconds(milliseconds);
}

// One sleep of a wait loop; false once the deadline has passed.
template <class Condition, class Lock>
bool Sleep(Condition& condition, Lock& lock, uint32_t milliseconds, Clock::time_point deadline)
{
    if (milliseconds == kInfinite) {
        condition.wait(lock);
        return true;
    }
    return condition.wait_until(lock, deadline) == std::cv_status::no_timeout;
}

}  // namespace

CEvent::CEvent(Reset mode, bool initiallySignalled) : m_mode(mode), m_signalled(initiallySignalled) {}

void CEvent::Set()
{
    LockGuard multi(g_multiWaitMutex);
    LockGuard lock(m_mutex);
    m_signalled = true;
    if (m_mode == Reset::manual) {
        m_changed.notify_all();
    } else {
        m_changed.notify_one();
    }
    for (auto* waiter : m_multiWaiters) waiter->notify_all();
}

void CEvent::ResetEvent()
{
    LockGuard lock(m_mutex);
    m_signalled = false;
}

// An automatic event is cleared under the same lock that finds it set, so two waiters cannot both
// take one signal.
bool CEvent::TryConsume()
{
    LockGuard lock(m_mutex);
    if (!m_signalled) return false;
    if (m_mode == Reset::automatic) m_signalled = false;
    return true;
}

void CEvent::Watch(std::condition_variable_any* waiter)
{
    LockGuard lock(m_mutex);
    m_multiWaiters.push_back(waiter);
}

void CEvent::Unwatch(std::condition_variable_any* waiter)
{
    LockGuard lock(m_mutex);
    // Removes every copy of the pointer, so an event listed twice is cleared of it by the first
    // call.
    m_multiWaiters.erase(std::remove(m_multiWaiters.begin(), m_multiWaiters.end(), waiter), m_multiWaiters.end());
}

WaitResult CEvent::Wait(uint32_t milliseconds)
{
    const Clock::time_point deadline = DeadlineAfter(milliseconds);
    MutexUniqueLock lock(m_mutex);
    // A spurious wake-up or one at the deadline looks at the event again.
    while (!m_signalled) {
        if (!Sleep(m_changed, lock.native(), milliseconds, deadline) && !m_signalled) return WaitResult::timeout;
    }
    if (m_mode == Reset::automatic) m_signalled = false;
    return WaitResult::signalled;
}

int WaitForAnyEvent(const std::vector<CEvent*>& events, uint32_t milliseconds)
{
    if (events.empty()) return -2;
    const Clock::time_point deadline = DeadlineAfter(milliseconds);
    std::condition_variable_any woken;
    MutexUniqueLock lock(g_multiWaitMutex);
    for (auto* event : events) event->Watch(&woken);
    int index = -1;
    auto anySignalled = [&] {
        for (size_t i = 0; i < events.size(); ++i) {
            // The search stops at the first hit, so later automatic events keep their signal: with
            // events 1 and 2 set, 1 is consumed and 2 stays set.
            if (events[i]->TryConsume()) {
                index = static_cast<int>(i);
                return true;
            }
        }
        return false;
    };
    while (!anySignalled()) {
        if (!Sleep(woken, lock.native(), milliseconds, deadline) && !anySignalled()) break;
    }
    // The variable dies with this call, so no event may keep its address. The shared mutex is held
    // again here, which keeps Set from notifying it meanwhile.
    for (auto* event : events) event->Unwatch(&woken);
    return index;
}
