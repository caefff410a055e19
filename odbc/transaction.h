// A transaction on a connection: begun by turning the connection's
// autocommit off, ended by a commit or a rollback through SQLEndTran, after
// which autocommit is on again. One that goes without a commit is rolled
// back, however the scope is left. It must end before its connection
// closes.
#pragma once

#include <sql.h>

#include "odbc/status.h"

namespace odbc {

// The steps underneath, for a connection handle of anyone's: autocommit off
// (an error where the driver takes no transactions or refuses it), and the
// end of the transaction (SQLEndTran), after which autocommit is on again.
Status BeginTransactionOn(SQLHDBC connection);
Status EndTransactionOn(SQLHDBC connection, bool commit);

class Transaction {
public:
    // Turns autocommit off. A driver that takes no transactions (or refuses
    // the attribute) gives a transaction that is not active: its statements
    // commit one by one, and commit and rollback do nothing.
    explicit Transaction(SQLHDBC connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool active() const { return m_active; }
    // How the begin went.
    const Status& begun() const { return m_begun; }

    // Ends the transaction, keeping (Commit) or undoing (Rollback) its
    // statements; autocommit is on again after either. A commit that fails
    // leaves the transaction to be rolled back.
    Status Commit();
    Status Rollback();

private:
    Status End(bool commit);

    SQLHDBC m_connection;
    Status m_begun;
    bool m_active = false;
};

}  // namespace odbc
