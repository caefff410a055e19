#include "odbc/access_lock.h"

namespace odbc {
namespace {

// At namespace scope, so that it is ready before, and gone only after, any
// object of the host or the plug-in that may close a connection while it is
// destroyed.
RecursiveMutex g_accessMutex;

}  // namespace

RecursiveMutex& AccessMutex()
{
    return g_accessMutex;
}

void LockAccess()
{
    AccessMutex().lock();
}

void UnlockAccess()
{
    AccessMutex().unlock();
}

}  // namespace odbc
