// A lock taken in the wrong order, which the thread-safety build must refuse:
// scripts/thread_safety compiles this file alone and fails when it compiles.
// The lock stands for the pool of station connections' own, which comes
// after the global Access lock (localcache/station_connections.h).
#include "base/mutex.h"
#include "odbc/access_lock.h"

namespace {

class PoolTakingItsLockFirst {
public:
    void Breach()
    {
        LockGuard guard(m_lock);
        const odbc::AccessLock access;
        ++m_leases;
    }

private:
    Mutex m_lock ACQUIRED_AFTER(odbc::g_accessMutex);
    int m_leases GUARDED_BY(m_lock) = 0;
};

}  // namespace

void BreachLockOrder()
{
    PoolTakingItsLockFirst pool;
    pool.Breach();
}
