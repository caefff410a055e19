#include "odbc/access_lock.h"

#include <atomic>
#include <cstdint>

namespace odbc {

// At namespace scope, so that it is ready before, and gone only after, any
// object of the host or the plug-in that may close a connection while it is
// destroyed.
RecursiveMutex g_accessMutex;

namespace {

// What GiveWayToAccessWaiters watches: the threads blocked in LockAccess,
// and how often the lock has been taken.
std::atomic<int> g_waiting{0};
std::atomic<uint64_t> g_taken{0};

}  // namespace

void LockAccess()
{
    if (!g_accessMutex.try_lock()) {
        ++g_waiting;
        g_accessMutex.lock();
        --g_waiting;
    }
    ++g_taken;
    g_taken.notify_all();
}

void UnlockAccess()
{
    g_accessMutex.unlock();
}

// Read before the waiters: a waiter that has had the lock by then is no
// longer counted, one that has it later changes the count read here.
void GiveWayToAccessWaiters()
{
    const uint64_t taken = g_taken.load();
    if (g_waiting.load() == 0) return;
    g_taken.wait(taken);
}

int ThreadsWaitingForAccess()
{
    return g_waiting.load();
}

}  // namespace odbc
