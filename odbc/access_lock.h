// The global Access lock: one process-wide re-entrant lock held around every
// statement on a local station database, in every thread, and around every
// connect and disconnect (see handles.cpp). The host library's
// GlobalLockAccess and GlobalUnLockAccess take this same lock.
#pragma once

#include "base/mutex.h"

namespace odbc {

RecursiveMutex& AccessMutex();

void LockAccess() ACQUIRE(AccessMutex());
void UnlockAccess() RELEASE(AccessMutex());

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
    AccessLock() ACQUIRE(AccessMutex()) { LockAccess(); }
    ~AccessLock() RELEASE() { UnlockAccess(); }
    AccessLock(const AccessLock&) = delete;
    AccessLock& operator=(const AccessLock&) = delete;
};

}  // namespace odbc
