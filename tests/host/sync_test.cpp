#include <gtest/gtest.h>

#include <atomic>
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
