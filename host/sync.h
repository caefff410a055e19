// Events and waits of the host's class library.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "base/mutex.h"
#include "base/thread_annotations.h"

enum class WaitResult { signalled, timeout, failed };

inline constexpr uint32_t kInfinite = 0xFFFFFFFFu;

// A manual-reset event stays signalled until Reset; an auto-reset event
// releases one waiter and resets itself.
class CEvent {
public:
    enum class Reset { manual, automatic };

    explicit CEvent(Reset mode = Reset::manual, bool initiallySignalled = false);
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    void Set();
    void ResetEvent();
    bool IsManualReset() const { return m_mode == Reset::manual; }

    // Waits at most `milliseconds` (kInfinite: no limit).
    WaitResult Wait(uint32_t milliseconds);

private:
    friend int WaitForAnyEvent(const std::vector<CEvent*>& events, uint32_t milliseconds);
    bool TryConsume() EXCLUDES(m_mutex);
    void Watch(std::condition_variable_any* waiter) EXCLUDES(m_mutex);
    void Unwatch(std::condition_variable_any* waiter) EXCLUDES(m_mutex);

    const Reset m_mode;
    Mutex m_mutex;
    bool m_signalled GUARDED_BY(m_mutex);
    std::condition_variable m_changed;
    // Waiters on several events are woken through every event they watch.
    std::vector<std::condition_variable_any*> m_multiWaiters GUARDED_BY(m_mutex);
};

// Waits until any of the events is signalled; gives its index (the lowest
// one when several are signalled at once), -1 on time-out and -2 when the
// list is empty.
int WaitForAnyEvent(const std::vector<CEvent*>& events, uint32_t milliseconds);
