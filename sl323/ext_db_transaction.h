// The statements of a scope on the external connection as one transaction:
// the scope holds the external database lock from its start to its end, so
// that no other thread's statement lands inside the transaction or closes
// the connection under it. A scope may commit on the way (to bound a long
// one); what it leaves uncommitted is committed at its end.
#pragma once

#include <cstddef>

#include "base/mutex.h"
#include "core/store_result.h"

class ExtDBTransaction {
public:
    ExtDBTransaction();
    ~ExtDBTransaction();
    ExtDBTransaction(const ExtDBTransaction&) = delete;
    ExtDBTransaction& operator=(const ExtDBTransaction&) = delete;

    // Statements executed since the last commit.
    size_t Statements() const;
    // Done when every statement since the last commit is in the database
    // (CommitExtDBTransaction, ext_db.h).
    StoreResult Commit();

private:
    LockGuard<RecursiveMutex> m_lock;
};
