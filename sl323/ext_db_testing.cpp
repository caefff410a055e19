/*
 * Resets connection, reporting and observer under one hold of the lock, which the reporting
 * expects its callers to have.
 */
#include "sl323/ext_db_testing.h"

#include "base/mutex.h"
#include "core/plugin_state.h"
#include "sl323/ext_db.h"
#include "sl323/ext_db_exec.h"
#include "sl323/ext_db_reporting.h"

void ResetExtDBForTesting()
{
    LockGuard lock(ExtDBLock());
    ResetExtDBConnection();
    ResetExtDBReporting();
    SetExtDBStatementObserver({});
}
