// A run asked to stop by SIGTERM (systemctl stop) or SIGINT (Ctrl-C): the
// feeding ends after the batch under way, the wait for the plug-in's worker
// is cut short, and the plug-in is stopped in order (HUXLibExit), so that
// what it accepted is written or kept in its journal, and the program exits
// as after a whole run. Without it either signal ends the process at once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <thread>

#include "base/file_descriptor.h"
#include "base/mutex.h"

class StopRequest {
public:
    // Blocks both signals in the calling thread, and so in every thread it
    // starts afterwards (the plug-in's among them): made before the plug-in
    // is loaded, it is the only receiver of either signal.
    StopRequest();
    // The signals are unblocked again: one that came after the wait ended
    // then ends the process as it would have without this.
    ~StopRequest();
    StopRequest(const StopRequest&) = delete;
    StopRequest& operator=(const StopRequest&) = delete;

    // The signal that asked to stop, 0 while none has.
    int Signal() const { return m_signal.load(); }
    // Waits the seconds given, or until a stop is asked; true when one was.
    bool WaitFor(double seconds);

private:
    void WaitForSignals();

    sigset_t m_signals{};
    sigset_t m_previousMask{};
    FileDescriptor m_signalFd;
    FileDescriptor m_endFd;
    std::atomic<int> m_signal{0};
    Mutex m_mutex;
    std::condition_variable m_asked;
    std::thread m_waiter;
};
