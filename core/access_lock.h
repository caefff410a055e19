// The host's global Access lock held for a scope: every statement on a
// station database, in every thread, runs inside one.
#pragma once

#include "host/huxbase.h"

class LocalAccessLock {
public:
    LocalAccessLock() { GlobalLockAccess(); }
    ~LocalAccessLock() { GlobalUnLockAccess(); }
    LocalAccessLock(const LocalAccessLock&) = delete;
    LocalAccessLock& operator=(const LocalAccessLock&) = delete;
};
