// The global Access lock: one process-wide re-entrant lock around every use
// of a local station database.
#include <mutex>

#include "host/huxbase.h"

namespace {

std::recursive_mutex& AccessMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

}  // namespace

void GlobalLockAccess()
{
    AccessMutex().lock();
}

void GlobalUnLockAccess()
{
    AccessMutex().unlock();
}
