// What a worker thread does when its body throws, and when its object is
// destroyed while the thread still runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "host/sync.h"
#include "host/worker_thread.h"
#include "huxhost/host_control.h"

namespace {

// Its text has to turn up in the log line that the first test looks for.
class ThrowingThread : public CWorkerThread {
protected:
    int Run() override { throw std::runtime_error("station file vanished"); }
};

// Its events live outside the object, so that the object's own destruction
// does not block on a waiter before the base sees the running thread.
struct WaitingEvents {
    CEvent started{CEvent::Reset::manual};
    CEvent release{CEvent::Reset::manual};
};

class WaitingThread : public CWorkerThread {
public:
    explicit WaitingThread(WaitingEvents& events) : m_events(events) {}

protected:
    int Run() override
    {
        // Tells the test that the body is running, so that destroying the object from then on
        // meets a live thread.
        m_events.started.Set();
        m_events.release.Wait(kInfinite);
        return 0;
    }

private:
    // Only a reference, so the events must be declared before the thread and thereby destroyed
    // after it.
    WaitingEvents& m_events;
};

class WorkerThreadGuard : public ::testing::Test {
protected:
    void SetUp() override
    {
        HostSettings settings;
        settings.logFile = ::testing::TempDir() + "worker_guard_" + std::to_string(::getpid()) + ".log";
        // Process numbers are used again, so a file of an earlier run may bear the same name and
        // its lines would be read as this run's.
        std::remove(settings.logFile.c_str());
        HostConfigure(settings);
    }
};

TEST_F(WorkerThreadGuard, AnExceptionEndsOnlyTheThreadWithALogLine)
{
    ThrowingThread thread;
    ASSERT_TRUE(thread.CreateThread());
    thread.ResumeThread();
    ASSERT_TRUE(thread.WaitForEnd(10000));
    // Exit codes are unsigned, so -1 reads as 4294967295.
    EXPECT_EQ(thread.GetExitCode(), static_cast<uint32_t>(-1));
    const std::string log = HostReadLog();
    EXPECT_NE(log.find("worker thread " + std::to_string(thread.ThreadId()) +
                       " ended by an exception: station file vanished"),
              std::string::npos)
        << log;
}

TEST_F(WorkerThreadGuard, DestroyingARunningThreadAbortsATestProcess)
{
    // Checked first, so that a missing setting is reported as such and not as an expected death
    // that failed to happen.
    ASSERT_STREQ(std::getenv("HUX_STRICT_THREADS"), "1") << "the tests run with strict threads";
    // Runs in a child process. At the closing brace the thread object goes first, while release is
    // still unset and the body waits on it.
    EXPECT_DEATH(
        {
            WaitingEvents events;
            WaitingThread thread(events);
            thread.CreateThread();
            thread.ResumeThread();
            events.started.Wait(kInfinite);
        },
        "its object was destroyed while the thread still ran");
}

TEST_F(WorkerThreadGuard, AThreadThatHasEndedIsDestroyedQuietly)
{
    WaitingEvents events;
    WaitingThread thread(events);
    ASSERT_TRUE(thread.CreateThread());
    thread.ResumeThread();
    events.started.Wait(kInfinite);
    // Lets the body return; the wait below then sees its end before the closing brace destroys the
    // object.
    events.release.Set();
    ASSERT_TRUE(thread.WaitForEnd(10000));
}

}  // namespace
