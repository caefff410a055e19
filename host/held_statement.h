// The host database's statement handle, reserved for one scope: taken with
// LockHSTMT, given back with UnLockHSTMT however the scope ends.
#pragma once

#include <memory>

#include "host/huxbase.h"

struct UnLockHostStatement {
    void operator()(SQLHSTMT statement) const { UnLockHSTMT(statement); }
};
using HeldHostStatement = std::unique_ptr<void, UnLockHostStatement>;
