#include "host/sync.h"

#include <algorithm>

namespace {
// One mutex orders every wait on several events against Set on any of them,
// so that no signal slips between the check and the sleep.
std::mutex g_multiWaitMutex;

template <class Predicate, class Lock, class Condition>
bool WaitFor(Condition& condition, Lock& lock, uint32_t milliseconds, Predicate ready)
{
    if (milliseconds == kInfinite) {
        condition.wait(lock, ready);
        return true;
    }
    return condition.wait_for(lock, std::chrono::milliseconds(milliseconds), ready);
}
}  // namespace

CEvent::CEvent(Reset mode, bool initiallySignalled) : m_mode(mode), m_signalled(initiallySignalled) {}

void CEvent::Set()
{
    std::scoped_lock multi(g_multiWaitMutex);
    std::lock_guard lock(m_mutex);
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
    std::lock_guard lock(m_mutex);
    m_signalled = false;
}

bool CEvent::TryConsume()
{
    std::lock_guard lock(m_mutex);
    if (!m_signalled) return false;
    if (m_mode == Reset::automatic) m_signalled = false;
    return true;
}

WaitResult CEvent::Wait(uint32_t milliseconds)
{
    std::unique_lock lock(m_mutex);
    const bool signalled = WaitFor(m_changed, lock, milliseconds, [this] { return m_signalled; });
    if (!signalled) return WaitResult::timeout;
    if (m_mode == Reset::automatic) m_signalled = false;
    return WaitResult::signalled;
}

int WaitForAnyEvent(const std::vector<CEvent*>& events, uint32_t milliseconds)
{
    if (events.empty()) return -2;
    std::condition_variable_any woken;
    std::unique_lock lock(g_multiWaitMutex);
    for (auto* event : events) {
        std::lock_guard eventLock(event->m_mutex);
        event->m_multiWaiters.push_back(&woken);
    }
    int index = -1;
    auto anySignalled = [&] {
        for (size_t i = 0; i < events.size(); ++i) {
            if (events[i]->TryConsume()) {
                index = static_cast<int>(i);
                return true;
            }
        }
        return false;
    };
    WaitFor(woken, lock, milliseconds, anySignalled);
    for (auto* event : events) {
        std::lock_guard eventLock(event->m_mutex);
        auto& waiters = event->m_multiWaiters;
        waiters.erase(std::remove(waiters.begin(), waiters.end(), &woken), waiters.end());
    }
    return index;
}
