// The global Access lock: re-entrant, and a thread that works through many
// pieces of work under it gives way to one that waits.
#include "odbc/access_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/waiting.h"

namespace {

TEST(AccessLockTest, GivingWayWithoutWaitersReturnsAtOnce)
{
    EXPECT_EQ(odbc::ThreadsWaitingForAccess(), 0);
    odbc::GiveWayToAccessWaiters();
    const odbc::AccessLock outer;
    const odbc::AccessLock inner;
    EXPECT_EQ(odbc::ThreadsWaitingForAccess(), 0) << "taking it again is no wait";
}

// Released and given way, the lock goes to the thread that waited for it
// before the thread that released it has it again.
TEST(AccessLockTest, GivingWayLetsTheWaitingThreadHaveTheLockFirst)
{
    std::vector<std::string> order;
    std::atomic<bool> waiterDone{false};
    odbc::LockAccess();
    std::thread waiter([&] {
        const odbc::AccessLock lock;
        order.push_back("waiter");
        waiterDone = true;
    });
    ASSERT_TRUE(huxtest::WaitUntilEqual([] { return odbc::ThreadsWaitingForAccess(); }, 1));
    odbc::UnlockAccess();
    odbc::GiveWayToAccessWaiters();
    {
        const odbc::AccessLock lock;
        order.push_back(waiterDone ? "releaser" : "releaser before the waiter");
    }
    waiter.join();
    EXPECT_EQ(order, (std::vector<std::string>{"waiter", "releaser"}));
}

}  // namespace
