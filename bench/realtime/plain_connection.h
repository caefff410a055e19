// A floor's side of a connection in plain ODBC calls and nothing else: one
// statement handle made once and closed between statements (as a careful
// hand-written loop keeps it), and the transactions of a recording replayed
// as the driver manager saw them.
#pragma once

#include <sql.h>

#include <string>

#include "bench/realtime/statement_recorder.h"

namespace rtbench {

class PlainConnection {
public:
    // The connection stays its owner's; the statement handle is this one's.
    explicit PlainConnection(SQLHDBC connection);
    ~PlainConnection();
    PlainConnection(const PlainConnection&) = delete;
    PlainConnection& operator=(const PlainConnection&) = delete;

    bool ok() const { return m_statement != SQL_NULL_HSTMT; }
    SQLHSTMT statement() const { return m_statement; }

    // The previous statement's cursor closed, then the text executed.
    SQLRETURN Execute(const std::string& text);
    // An autocommit change or the end of a transaction, as recorded.
    SQLRETURN Apply(RecordedStatement::Kind change);

private:
    SQLHDBC m_connection;
    SQLHSTMT m_statement = SQL_NULL_HSTMT;
};

// A recorded statement, sent as the plug-in sends it: a probe fetched once
// (statement_send.h has the same rule for a handle per statement).
SQLRETURN SendRecorded(PlainConnection& connection, const RecordedStatement& recorded);

}  // namespace rtbench
