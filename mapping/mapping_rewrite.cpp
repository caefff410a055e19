#include "mapping/mapping_rewrite.h"

#include <sqlext.h>

#include "core/host_connection.h"
#include "host/huxbase.h"
#include "mapping/huxtoslid.h"
#include "mapping/mapping_store.h"

namespace {

// SQL transaction statements: drivers that take them (SQLite's) run the
// rewrite as one transaction; where they fail (the Access driver), the
// rewrite runs statement by statement.
constexpr const char* kBeginTransaction = "BEGIN TRANSACTION";
constexpr const char* kCommitTransaction = "COMMIT";
constexpr const char* kRollbackTransaction = "ROLLBACK";
constexpr const char* kRewriteErrorPrefix = "SL323 HUXTOSLID Error SQL: ";

class Rewrite {
public:
    explicit Rewrite(odbc::Statement& statement) : m_statement(statement) {}

    // A failure is logged unless the statement is only tried. Deleting or
    // updating no row answers SQL_NO_DATA, which is no failure.
    bool Run(const std::string& text, bool tryOnly = false)
    {
        const odbc::Status status = m_statement.Execute(text);
        if (!status.notError() && !tryOnly) Report(text);
        m_statement.Reset();
        return status.notError();
    }

    // Whether the RTU has a row; false also when the find fails (then `ok`
    // is false).
    bool Find(int rtuId, bool& ok)
    {
        const std::string text = FindMappingText(rtuId);
        const odbc::Status status = m_statement.Execute(text);
        ok = status.notError();
        const bool found = ok && status.code() != SQL_NO_DATA && m_statement.Fetch().successOrInfo();
        if (!ok) Report(text);
        m_statement.Reset();
        return found;
    }

    bool Write(const MappingRow& row, bool exists)
    {
        CHUXTOSLID record;
        record.m_rtuId = row.rtuId;
        record.m_stationCode = row.stationCode;
        const int operation = exists ? kOpUpdate : kOpInsert;
        const auto report = [this, &record, operation](const odbc::Statement&) { Report(record.GetOPStr(operation)); };
        return ExecuteMappingOn(m_statement, operation, record, report).notError();
    }

private:
    void Report(const std::string& text) const
    {
        WriteErrorInfo(kRewriteErrorPrefix + text);
        WriteSQLErrorInfo(nullptr, m_statement.handle());
    }

    odbc::Statement& m_statement;
};

bool WriteRows(Rewrite& rewrite, const std::vector<MappingRow>& rows)
{
    for (const MappingRow& row : rows) {
        bool ok = false;
        const bool exists = rewrite.Find(row.rtuId, ok);
        if (!ok || !rewrite.Write(row, exists)) return false;
    }
    return true;
}

}  // namespace

RewriteOutcome RewriteMappingTable(const std::vector<MappingRow>& rows)
{
    // Reserved for the whole rewrite: every statement runs on the one
    // connection of the transaction.
    odbc::Statement statement = ReserveHostStatement();
    if (!statement) return RewriteOutcome::unchanged;
    Rewrite rewrite(statement);
    const bool transaction = rewrite.Run(kBeginTransaction, true);
    const bool deleted = rewrite.Run(DeleteAllMappingsText());
    if (deleted && WriteRows(rewrite, rows) && (!transaction || rewrite.Run(kCommitTransaction)))
        return RewriteOutcome::written;
    if (transaction) rewrite.Run(kRollbackTransaction);
    // As after every failed statement on the host database: the connection
    // is dropped (which also ends a transaction that the rollback left).
    statement.Release();
    CloseDB();
    return transaction || !deleted ? RewriteOutcome::unchanged : RewriteOutcome::partlyWritten;
}
