#include "odbc/access_lock.h"

#include <mutex>

namespace odbc {
namespace {

// At namespace scope, so that it is ready before, and gone only after, any
// object of the host or the plug-in that may close a connection while it is
// destroyed.
std::recursive_mutex g_accessMutex;

}  // namespace

void LockAccess()
{
    g_accessMutex.lock();
}

void UnlockAccess()
{
    g_accessMutex.unlock();
}

}  // namespace odbc
