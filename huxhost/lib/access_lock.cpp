// The global Access lock is the ODBC toolkit's, so that the plug-in's
// station database statements (odbc::AccessLock) and the host's connects
// take the very same lock as the callers of these two.
#include "host/huxbase.h"
#include "odbc/access_lock.h"

void GlobalLockAccess()
{
    odbc::LockAccess();
}

void GlobalUnLockAccess()
{
    odbc::UnlockAccess();
}
