/*
 * Runs events, waits on several events, worker threads, a message queue and a reentrant lock
 * against real threads. A wait of 0 asks for the state at once, a short one shows that nothing
 * happens, and kInfinite stands where a signal is certain to come. A worker goes through
 * CreateThread, then ResumeThread, and ends by itself, by Terminate or by its destructor. Two
 * small worker classes make this visible: one parks its body on an event, the other leaves traces
 * in shared state that outlives it.
 */
#include "host/sync.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <thread>

#include "host/worker_thread.h"
#include "tests/support/thread_state.h"
#include "tests/support/waiting.h"

namespace {

// The second wait succeeds because a wait does not consume a manual event; only ResetEvent clears
// it.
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

// The signal is kept although nobody waits at the time of Set, and the first wait uses it up.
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
    // Set may come before or after the wait begins. Both orders end it, since the event stays
    // signalled.
    std::thread setter([&] { event.Set(); });
    EXPECT_EQ(event.Wait(kInfinite), WaitResult::signalled);
    setter.join();
}

// The result is the index in the list, -1 when the time runs out and -2 for an empty list.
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

// The event is set only once the waiter sleeps in the wait.
TEST(WaitForAnyEvent, WakesWhenAnotherThreadSignals)
{
    CEvent a(CEvent::Reset::manual);
    CEvent b(CEvent::Reset::manual);
    // Taken here, in the thread that will wait; inside the lambda it would be the setter's own id.
    const int waiter = huxtest::CurrentThreadId();
    std::thread setter([&] {
        EXPECT_TRUE(
            huxtest::WaitUntil([&] { return huxtest::ThreadIsAsleep(waiter); }, huxtest::kWaitBound,
                               [&] { return std::string("the waiter is in state ") + huxtest::ThreadState(waiter); }));
        // Reached even when the waiter was not seen asleep in time, so the endless wait below
        // still ends and the test fails instead of hanging.
        b.Set();
    });
    EXPECT_EQ(WaitForAnyEvent({&a, &b}, kInfinite), 1);
    setter.join();
}

// A worker whose body stays blocked until `release` is set, by the test or by the abort. The flags
// are atomic because the test reads them while the body runs.
class CountingThread : public CWorkerThread {
public:
    // Bounded: the body runs once the thread is resumed.
    ::testing::AssertionResult WaitUntilRunning() const
    {
        return huxtest::WaitUntil([this] { return ran.load(); }, huxtest::kWaitBound,
                                  [] { return std::string("the body has not run"); });
    }

    std::atomic<bool> ran{false};
    std::atomic<bool> aborted{false};
    // Manual reset, so a release set before the body reaches its wait is not lost.
    CEvent release{CEvent::Reset::manual};
    int result = 7;

protected:
    int Run() override
    {
        // Set ahead of the wait, so a test can tell that the body has started while the thread is
        // still alive.
        ran = true;
        release.Wait(kInfinite);
        return result;
    }
    void AbortBlockingWork() override
    {
        aborted = true;
        // Without this the body would never leave its wait, and Terminate, which waits for the
        // end, would not return.
        release.Set();
    }
};

TEST(WorkerThread, StartsSuspendedAndReportsItsExitCode)
{
    CountingThread thread;
    ASSERT_TRUE(thread.CreateThread());
    // Gives a thread that wrongly started at once the time to show it.
    EXPECT_FALSE(thread.WaitForEnd(30));
    EXPECT_FALSE(thread.ran) << "the body must not run before ResumeThread";
    EXPECT_EQ(thread.GetExitCode(), kStillActive);
    thread.ResumeThread();
    EXPECT_TRUE(thread.WaitUntilRunning());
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
    EXPECT_TRUE(thread.WaitUntilRunning());
    // Shows that the body really is blocked, so that only the abort can end it.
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
        // The first number in statm is the size of the address space in pages. With 50,000 pages
        // of 4,096 bytes and 1,048,576 bytes to spare, the limit becomes 205,848,576 bytes.
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        // The hard limit is kept: a process without privileges could not raise it again, and the
        // destructor could not restore the old value.
        const rlimit limit{static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + spare,
                           m_previous.rlim_max};
        m_set = setrlimit(RLIMIT_AS, &limit) == 0;
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &m_previous); }
    // A copy would put the old limit back when it went, while the original still counts on the new
    // one.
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
        // 1 MiB to spare is less than the usual default stack of 8 MiB. The inner scope lifts the
        // limit before the checks and the second CreateThread need memory.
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

// What a thread shows of itself after its object is gone. Shared with the
// thread that destroys it, which a failed test leaves behind.
struct Traces {
    std::atomic<bool> bodyRan{false};
    std::atomic<bool> destroyed{false};
};

// Holds a share of the traces, so the test can still read them once the object is destroyed.
class TracedThread : public CWorkerThread {
public:
    explicit TracedThread(std::shared_ptr<Traces> traces) : m_traces(std::move(traces)) {}

protected:
    int Run() override
    {
        m_traces->bodyRan = true;
        return 0;
    }

private:
    std::shared_ptr<Traces> m_traces;
};

// The destructor lets the suspended thread end without running its body
// (the derived object is gone by then), and returns.
TEST(WorkerThread, DestroyingANeverResumedThreadDoesNotHang)
{
    const auto traces = std::make_shared<Traces>();
    // The destruction runs on a thread of its own, so a destructor that hangs fails the test
    // within the bound. The traces are captured by value because that thread may outlive the test.
    std::thread destroyer([traces] {
        auto thread = std::make_unique<TracedThread>(traces);
        EXPECT_TRUE(thread->CreateThread());
        thread.reset();
        // Set only once reset has returned, and with it the destructor.
        traces->destroyed = true;
    });
    const ::testing::AssertionResult returned =
        huxtest::WaitUntil([&] { return traces->destroyed.load(); }, huxtest::kWaitBound,
                           [] { return std::string("the destructor has not returned"); });
    // Joining a hung thread would hang the test as well, and destroying a std::thread neither
    // joined nor detached ends the process.
    if (returned)
        destroyer.join();
    else
        destroyer.detach();
    EXPECT_TRUE(returned);
    EXPECT_FALSE(traces->bodyRan) << "the body of a thread destroyed before ResumeThread ran";
}

TEST(ThreadMessageQueue, TakesOnlyTheAskedMessageNumber)
{
    ThreadMessageQueue queue;
    queue.Post({3024, 1, 0});
    queue.Post({3025, 0, 0});
    queue.Post({3024, 2, 0});
    EXPECT_FALSE(queue.Take(3026).has_value());
    // Take passes over the 3024 at the front; the two left behind keep their order.
    const auto stop = queue.Take(3025);
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->message, 3025u);
    EXPECT_EQ(queue.Size(), 2u) << "other messages stay queued";
    EXPECT_EQ(queue.Take(3024)->wParam, 1u) << "first posted, first taken";
}

TEST(RecursiveLock, IsReentrant)
{
    RecursiveMutex lock;
    std::lock_guard outer(lock);
    std::lock_guard inner(lock);
    std::atomic<bool> otherGotIt{true};
    // Tried from another thread, since the holder itself would get the lock again.
    std::thread other([&] { otherGotIt = lock.try_lock(); });
    other.join();
    EXPECT_FALSE(otherGotIt) << "another thread must not enter while it is held";
}

}  // namespace
