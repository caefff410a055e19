// The global Access lock: one process-wide re-entrant lock held around every
// statement on a local station database, in every thread, and around every
// connect and disconnect (see handles.cpp). The host library's
// GlobalLockAccess and GlobalUnLockAccess take this same lock.
#pragma once

#include "base/mutex.h"

namespace odbc {

// The lock itself: a variable at namespace scope, so that the annotations of
// other locks can name it (ACQUIRED_AFTER(odbc::g_accessMutex)) and clang
// checks the order in which they are taken.
extern RecursiveMutex g_accessMutex;

void LockAccess() ACQUIRE(g_accessMutex);
void UnlockAccess() RELEASE(g_accessMutex);

// The lock is not fair: a thread that releases it and takes it again at
// once mostly wins over one that waits. A thread that works through many
// pieces of work, each under the lock (the purge, station by station),
// calls this between two of them, without holding the lock: when another
// thread waits for it, this returns once that thread has had it.
void GiveWayToAccessWaiters();
// Threads blocked in LockAccess just now.
int ThreadsWaitingForAccess();

// The lock held for a scope.
class SCOPED_CAPABILITY AccessLock {
public:
    AccessLock() ACQUIRE(g_accessMutex) { LockAccess(); }
    ~AccessLock() RELEASE() { UnlockAccess(); }
    AccessLock(const AccessLock&) = delete;
    AccessLock& operator=(const AccessLock&) = delete;
};

}  // namespace odbc
