// The global Access lock: one process-wide re-entrant lock held around every
// statement on a local station database, in every thread, and around every
// connect and disconnect (see handles.cpp). The host library's
// GlobalLockAccess and GlobalUnLockAccess take this same lock.
#pragma once

namespace odbc {

void LockAccess();
void UnlockAccess();

// The lock held for a scope.
class AccessLock {
public:
    AccessLock() { LockAccess(); }
    ~AccessLock() { UnlockAccess(); }
    AccessLock(const AccessLock&) = delete;
    AccessLock& operator=(const AccessLock&) = delete;
};

}  // namespace odbc
