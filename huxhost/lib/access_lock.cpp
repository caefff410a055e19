// The global Access lock is the ODBC toolkit's, so that the plug-in's
// station database statements (odbc::AccessLock) and the host's connects
// take the very same lock as the callers of these two.
#include "odbc/access_lock.h"

#include "host/huxbase.h"

// The host's interface takes and gives back the lock in two calls, and its
// declarations stand below the toolkit, so they cannot name the lock: the
// analysis sees these two as the unannotated edge they are.
void GlobalLockAccess() NO_THREAD_SAFETY_ANALYSIS
{
    odbc::LockAccess();
}

void GlobalUnLockAccess() NO_THREAD_SAFETY_ANALYSIS
{
    odbc::UnlockAccess();
}
