#include "mapping/mapping_rewrite.h"

#include <sqlext.h>

#include <utility>

#include "core/host_connection.h"
#include "core/sql_text.h"
#include "host/huxbase.h"
#include "mapping/huxtoslid.h"
#include "mapping/mapping_store.h"
#include "odbc/transaction.h"

namespace {

constexpr const char* kRewriteErrorPrefix = "SL323 HUXTOSLID Error SQL: ";
constexpr const char* kCommitFailedLog = "SL323 HUXTOSLID Error: the rewrite of the table could not be committed (%s)";

class Rewrite {
public:
    explicit Rewrite(odbc::Statement& statement) : m_statement(statement) {}

    // Deleting or updating no row answers SQL_NO_DATA, which is no failure.
    StoreResult Run(const std::string& text)
    {
        odbc::Status status = m_statement.Execute(text);
        if (!status.notError()) Report(text);
        m_statement.Reset();
        return status.notError() ? StoreResult::Done(std::move(status)) : StoreResult::Failed(std::move(status));
    }

    // Done when the RTU has a row, no such row when it has none.
    StoreResult Find(int rtuId)
    {
        const std::string text = FindMappingText(rtuId);
        odbc::Status status = m_statement.Execute(text);
        StoreResult found = StoreResult::Failed(status);
        if (status.notError())
            found = status.code() != SQL_NO_DATA && m_statement.Fetch().successOrInfo() ? StoreResult::Done()
                                                                                        : StoreResult::NoRow();
        else
            Report(text);
        m_statement.Reset();
        return found;
    }

    StoreResult Write(const MappingRow& row, bool exists)
    {
        CHUXTOSLID record;
        record.m_rtuId = row.rtuId;
        record.m_stationCode = row.stationCode;
        const int operation = exists ? kOpUpdate : kOpInsert;
        const auto report = [this, &record, operation](const odbc::Statement&) { Report(record.GetOPStr(operation)); };
        odbc::Status status = ExecuteMappingOn(m_statement, operation, record, report);
        return status.notError() ? StoreResult::Done(std::move(status)) : StoreResult::Failed(std::move(status));
    }

private:
    void Report(const std::string& text) const
    {
        WriteErrorInfo(kRewriteErrorPrefix + text);
        WriteSQLErrorInfo(nullptr, m_statement.handle());
    }

    odbc::Statement& m_statement;
};

StoreResult WriteRows(Rewrite& rewrite, const std::vector<MappingRow>& rows)
{
    for (const MappingRow& row : rows) {
        const StoreResult found = rewrite.Find(row.rtuId);
        if (found.missed()) return found;
        const StoreResult written = rewrite.Write(row, found.done());
        if (written.missed()) return written;
    }
    return StoreResult::Done();
}

StoreResult Commit(odbc::Transaction& transaction)
{
    odbc::Status committed = transaction.Commit();
    if (committed.notError()) return StoreResult::Done(std::move(committed));
    WriteErrorInfo(FormatSql(kCommitFailedLog, committed.DescribeRecords().c_str()));
    return StoreResult::Failed(std::move(committed));
}

}  // namespace

MappingRewrite RewriteMappingTable(const std::vector<MappingRow>& rows)
{
    // Reserved for the whole rewrite: every statement runs on the one
    // connection of the transaction.
    odbc::Statement statement = ReserveHostStatement();
    if (!statement) return {StoreResult::Unreachable()};
    MappingRewrite rewritten;
    bool deleted = false;
    bool inTransaction = false;
    {
        // Ends (rolled back unless committed) before the connection closes.
        odbc::Transaction transaction(GetHSTMTConnection(statement.handle()));
        inTransaction = transaction.active();
        Rewrite rewrite(statement);
        rewritten.result = rewrite.Run(DeleteAllMappingsText());
        deleted = rewritten.result.done();
        if (deleted) rewritten.result = WriteRows(rewrite, rows);
        if (rewritten.result.done() && inTransaction) rewritten.result = Commit(transaction);
        if (rewritten.result.done()) return rewritten;
    }
    // As after every failed statement on the host database: the connection
    // is dropped.
    statement.Release();
    CloseDB();
    rewritten.partlyWritten = deleted && !inTransaction;
    return rewritten;
}
