#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "host/sync.h"
#include "host/worker_thread.h"

namespace {

TEST(Event, ManualResetStaysSignalledUntilReset)
{
    CEvent event(CEvent::Reset::manual);
    EXPECT_EQ(event.Wait(0), WaitResult::timeout);
    event.Set();
    EXPECT_EQ(event.Wait(0), WaitResult::signalled);
    EXPECT_EQ(event.Wait(0), WaitResult::signalled);
    event.ResetEvent();
    EXPECT_EQ(event.Wait(10), WaitResult::timeout);
}

TEST(Event, AutoResetReleasesOneWait)
{
    CEvent event(CEvent::Reset::automatic);
    event.Set();
    EXPECT_EQ(event.Wait(0), WaitResult::signalled);
    EXPECT_EQ(event.Wait(10), WaitResult::timeout);
}

TEST(Event, SetFromAnotherThreadEndsABoundedWait)
{
    CEvent event(CEvent::Reset::manual);
    std::thread setter([&] { event.Set(); });
    EXPECT_EQ(event.Wait(kInfinite), WaitResult::signalled);
    setter.join();
}

TEST(WaitForAnyEvent, GivesTheLowestSignalledIndexAndConsumesAutoReset)
{
    CEvent stop(CEvent::Reset::manual);
    CEvent start(CEvent::Reset::automatic);
    EXPECT_EQ(WaitForAnyEvent({&stop, &start}, 10), -1);
    start.Set();
    EXPECT_EQ(WaitForAnyEvent({&stop, &start}, 0), 1);
    EXPECT_EQ(WaitForAnyEvent({&stop, &start}, 0), -1) << "the auto-reset event was consumed";
    start.Set();
    stop.Set();
    EXPECT_EQ(WaitForAnyEvent({&stop, &start}, 0), 0) << "the first event takes precedence";
    EXPECT_EQ(WaitForAnyEvent({}, 0), -2);
}

TEST(WaitForAnyEvent, WakesWhenAnotherThreadSignals)
{
    CEvent a(CEvent::Reset::manual);
    CEvent b(CEvent::Reset::manual);
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        b.Set();
    });
    EXPECT_EQ(WaitForAnyEvent({&a, &b}, kInfinite), 1);
    setter.join();
}

class CountingThread : public CWorkerThread {
public:
    std::atomic<bool> ran{false};
    std::atomic<bool> aborted{false};
    CEvent release{CEvent::Reset::manual};
    int result = 7;

protected:
    int Run() override
    {
        ran = true;
        release.Wait(kInfinite);
        return result;
    }
    void AbortBlockingWork() override
    {
        aborted = true;
        release.Set();
    }
};

TEST(WorkerThread, StartsSuspendedAndReportsItsExitCode)
{
    CountingThread thread;
    ASSERT_TRUE(thread.CreateThread());
    EXPECT_FALSE(thread.WaitForEnd(30));
    EXPECT_FALSE(thread.ran) << "the body must not run before ResumeThread";
    EXPECT_EQ(thread.GetExitCode(), kStillActive);
    thread.ResumeThread();
    while (!thread.ran) std::this_thread::yield();
    EXPECT_EQ(thread.GetExitCode(), kStillActive);
    thread.release.Set();
    ASSERT_TRUE(thread.WaitForEnd(kInfinite));
    EXPECT_EQ(thread.GetExitCode(), 7u);
    EXPECT_TRUE(thread.HasEnded()) << "the object outlives its thread";
}

TEST(WorkerThread, TerminateCancelsBlockingWorkAndWaitsForTheEnd)
{
    CountingThread thread;
    thread.CreateThread();
    thread.ResumeThread();
    while (!thread.ran) std::this_thread::yield();
    EXPECT_FALSE(thread.WaitForEnd(20));
    thread.Terminate();
    EXPECT_TRUE(thread.aborted);
    EXPECT_TRUE(thread.HasEnded()) << "no code of the thread runs after Terminate returns";
}

// Room in the address space for what this process has mapped now and a
// little more, but not for a new thread's stack; the old limit comes back.
// The test needs a process of its own, as ctest runs it: glibc hands the
// stack of an ended thread to the next one without mapping anew.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(rlim_t spare)
    {
        getrlimit(RLIMIT_AS, &m_previous);
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const rlimit limit{static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + spare,
                           m_previous.rlim_max};
        m_set = setrlimit(RLIMIT_AS, &limit) == 0;
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &m_previous); }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;
    bool set() const { return m_set; }

private:
    rlimit m_previous{};
    bool m_set = false;
};

TEST(WorkerThread, AThreadTheSystemRefusesIsReportedNotThrown)
{
    CountingThread thread;
    bool created = true;
    {
        const AddressSpaceLimit limit(1 << 20);
        ASSERT_TRUE(limit.set());
        EXPECT_NO_THROW(created = thread.CreateThread());
    }
    EXPECT_FALSE(created);
    EXPECT_TRUE(thread.WaitForEnd(0)) << "a thread that never started counts as ended";
    EXPECT_TRUE(thread.CreateThread()) << "with room again, the same object starts its thread";
    thread.ResumeThread();
    thread.release.Set();
    EXPECT_TRUE(thread.WaitForEnd(kInfinite));
    EXPECT_EQ(thread.GetExitCode(), 7u);
}

TEST(WorkerThread, DestroyingANeverResumedThreadDoesNotHang)
{
    auto thread = std::make_unique<CountingThread>();
    thread->CreateThread();
    thread->release.Set();
    thread.reset();
    SUCCEED();
}

TEST(ThreadMessageQueue, TakesOnlyTheAskedMessageNumber)
{
    ThreadMessageQueue queue;
    queue.Post({3024, 1, 0});
    queue.Post({3025, 0, 0});
    queue.Post({3024, 2, 0});
    EXPECT_FALSE(queue.Take(3026).has_value());
    const auto stop = queue.Take(3025);
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->message, 3025u);
    EXPECT_EQ(queue.Size(), 2u) << "other messages stay queued";
    EXPECT_EQ(queue.Take(3024)->wParam, 1u) << "first posted, first taken";
}

TEST(RecursiveLock, IsReentrant)
{
    CRecursiveLock lock;
    std::lock_guard outer(lock);
    std::lock_guard inner(lock);
    std::atomic<bool> otherGotIt{true};
    std::thread other([&] { otherGotIt = lock.try_lock(); });
    other.join();
    EXPECT_FALSE(otherGotIt) << "another thread must not enter while it is held";
}

}  // namespace
