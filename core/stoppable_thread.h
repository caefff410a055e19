// A worker thread of the plug-in with its manual-reset stop event and the
// bounded stop that HUXLibExit uses.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "host/sync.h"
#include "host/worker_thread.h"

inline constexpr uint32_t kDefaultStopBoundMs = 5000;

class StoppableThread : public CWorkerThread {
public:
    CEvent& StopEvent() { return m_stopEvent; }

    // Signals the stop event and waits at most `boundMs` for the thread to
    // end. Past the bound the thread's blocking work is cancelled and the
    // wait goes on until it has ended, so that no plug-in code runs after
    // this returns. True when it ended within the bound.
    bool StopWorkerThread(uint32_t boundMs = kDefaultStopBoundMs);

protected:
    CEvent m_stopEvent{CEvent::Reset::manual};
};

// Deletes a worker only once its thread has ended. A worker still running
// here is a fault of its owner: it is reported (aborting a test process),
// then stopped within the default bound before its object goes, so that no
// thread is left running on a deleted object.
struct StopBeforeDelete {
    void operator()(StoppableThread* thread) const;
};

template <class Thread>
using OwnedWorker = std::unique_ptr<Thread, StopBeforeDelete>;

template <class Thread, class... Args>
OwnedWorker<Thread> MakeWorker(Args&&... args)
{
    return OwnedWorker<Thread>(new Thread(std::forward<Args>(args)...));
}
