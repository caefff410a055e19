#include "mapping/mapping_rewrite.h"

#include <sqlext.h>

#include "host/held_statement.h"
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

// Deleting or updating no row answers SQL_NO_DATA, which is no failure.
bool Failed(SQLRETURN rc) { return rc == SQL_ERROR || rc == SQL_INVALID_HANDLE; }

class Rewrite {
public:
    explicit Rewrite(SQLHSTMT statement) : m_statement(statement) {}

    // A failure is logged unless the statement is only tried.
    bool Run(const std::string& text, bool tryOnly = false)
    {
        const SQLRETURN rc = SQLExecDirect(m_statement, Text(text), SQL_NTS);
        if (Failed(rc) && !tryOnly) Report(text);
        SQLFreeStmt(m_statement, SQL_CLOSE);
        return !Failed(rc);
    }

    // Whether the RTU has a row; false also when the find fails (then `ok`
    // is false).
    bool Find(int rtuId, bool& ok)
    {
        const std::string text = FindMappingText(rtuId);
        const SQLRETURN rc = SQLExecDirect(m_statement, Text(text), SQL_NTS);
        ok = !Failed(rc);
        const bool found = ok && rc != SQL_NO_DATA && SQL_SUCCEEDED(SQLFetch(m_statement));
        if (!ok) Report(text);
        SQLFreeStmt(m_statement, SQL_CLOSE);
        return found;
    }

    bool Write(const MappingRow& row, bool exists)
    {
        CHUXTOSLID record;
        record.m_rtuId = row.rtuId;
        record.m_stationCode = row.stationCode;
        const int operation = exists ? kOpUpdate : kOpInsert;
        const auto report = [this, &record, operation](SQLHSTMT) { Report(record.GetOPStr(operation)); };
        return !Failed(ExecuteMappingOn(m_statement, operation, record, report));
    }

private:
    static SQLCHAR* Text(const std::string& text)
    {
        return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str()));
    }

    void Report(const std::string& text) const
    {
        WriteErrorInfo(kRewriteErrorPrefix + text);
        WriteSQLErrorInfo(nullptr, m_statement);
    }

    SQLHSTMT m_statement;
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
    HeldHostStatement statement(LockHSTMT());
    if (!statement) return RewriteOutcome::unchanged;
    Rewrite rewrite(statement.get());
    const bool transaction = rewrite.Run(kBeginTransaction, true);
    const bool deleted = rewrite.Run(DeleteAllMappingsText());
    if (deleted && WriteRows(rewrite, rows) && (!transaction || rewrite.Run(kCommitTransaction)))
        return RewriteOutcome::written;
    if (transaction) rewrite.Run(kRollbackTransaction);
    // As after every failed statement on the host database: the connection
    // is dropped (which also ends a transaction that the rollback left).
    statement.reset();
    CloseDB();
    return transaction || !deleted ? RewriteOutcome::unchanged : RewriteOutcome::partlyWritten;
}
