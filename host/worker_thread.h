// The worker-thread base of the host's class library: created suspended,
// resumed, with an exit code, never deleting itself, with a small message
// queue for messages posted to the thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <optional>
#include <thread>

#include "base/mutex.h"
#include "host/sync.h"

inline constexpr uint32_t kStillActive = 259;

struct ThreadMessage {
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

// Messages posted to a thread, taken by number.
class ThreadMessageQueue {
public:
    void Post(const ThreadMessage& message);
    // Takes the first queued message with this number, leaving the others.
    std::optional<ThreadMessage> Take(uint32_t message);
    size_t Size() const;

private:
    mutable Mutex m_mutex;
    std::deque<ThreadMessage> m_messages GUARDED_BY(m_mutex);
};

// Says on standard error that the worker's object goes while its thread runs
// (a fault of the code that owns it); with HUX_STRICT_THREADS set, as the
// tests run, it then aborts the process.
void ReportWorkerDestroyedWhileRunning(uint64_t threadId);

class CWorkerThread {
public:
    CWorkerThread();
    virtual ~CWorkerThread();
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // Starts the thread suspended: its body runs only after ResumeThread.
    bool CreateThread();
    void ResumeThread();

    // Waits at most `milliseconds` for the thread to end; true when it has
    // ended (or never started).
    bool WaitForEnd(uint32_t milliseconds);
    // kStillActive while the thread runs, then the body's result.
    uint32_t GetExitCode() const;
    bool HasEnded() const;
    // Resumed and not ended yet.
    bool IsRunning() const;
    uint64_t ThreadId() const { return m_id; }
    // The system's id of the thread until it is joined (none before it is
    // created): what its statements in flight are recorded under.
    std::thread::id SystemThreadId() const { return m_thread.get_id(); }

    void SetMainWindow(void* window) { m_mainWindow = window; }
    void* MainWindow() const { return m_mainWindow; }

    bool PostThreadMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    ThreadMessageQueue& Messages() { return m_messages; }

    // There is no safe forced termination of a thread. A stop whose bound
    // has passed asks the body to give up what it blocks on (its statements
    // in flight), then waits for the thread to end, so that no code of the
    // thread runs after this returns.
    void Terminate();

protected:
    virtual bool InitInstance() { return true; }
    virtual int Run() = 0;
    virtual int ExitInstance(int runResult) { return runResult; }
    // Called from another thread by Terminate: cancel blocking work.
    virtual void AbortBlockingWork() {}

private:
    void Body();
    int GuardedBody();
    void JoinIfEnded();

    std::thread m_thread;
    mutable CEvent m_resumed{CEvent::Reset::manual};
    mutable CEvent m_ended{CEvent::Reset::manual};
    // Guards the join and the exit code that the body leaves.
    mutable Mutex m_joinMutex;
    uint32_t m_exitCode GUARDED_BY(m_joinMutex) = kStillActive;
    std::atomic<bool> m_abandoned{false};
    uint64_t m_id = 0;
    void* m_mainWindow = nullptr;
    ThreadMessageQueue m_messages;
};
