#include "sl323/ext_db_transaction.h"

#include "core/plugin_state.h"
#include "sl323/ext_db.h"

// The member functions take the lock again (it is re-entrant): the analysis
// does not follow a lock held by a member.
ExtDBTransaction::ExtDBTransaction() : m_lock(ExtDBLock())
{
    LockGuard lock(ExtDBLock());
    EnterExtDBTransaction();
}

ExtDBTransaction::~ExtDBTransaction()
{
    LockGuard lock(ExtDBLock());
    CommitExtDBTransaction();
    LeaveExtDBTransaction();
}

size_t ExtDBTransaction::Statements() const
{
    LockGuard lock(ExtDBLock());
    return ExtDBTransactionStatements();
}

StoreResult ExtDBTransaction::Commit()
{
    LockGuard lock(ExtDBLock());
    return CommitExtDBTransaction();
}
