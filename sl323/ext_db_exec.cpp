#include "sl323/ext_db_exec.h"

#include <utility>

#include "base/mutex.h"
#include "core/repeated_failures.h"
#include "host/huxbase.h"
#include "sl323/ext_db.h"
#include "sl323/ext_db_diagnosis.h"
#include "sl323/ext_db_reporting.h"

namespace {

constexpr const char* kExtErrorPrefix = "SL323 Error SQL: ";

// Set and called with the external database lock held.
std::function<void(const std::string&)> g_statementObserver GUARDED_BY(ExtDBLock());

// The lines of a failure that repeats are written for its first time only
// (core/repeated_failures.h); a hint, when one is due, follows them. A failure that
// ends the connection's work closes it, the statement with it, so that the
// next statement connects afresh; a statement that the database refused is
// the statement's own, and the connection, with its transaction, goes on.
void ReportFailedExtStatement(const std::string& text, const odbc::Statement& statement, const odbc::Status& status)
    REQUIRES(ExtDBLock())
{
    if (ExternalRepeatedFailures().Failed(text, StatementStationCode(text), status)) {
        WriteErrorInfo(kExtErrorPrefix + text + "\n");
        WriteSQLErrorInfo(ExtDBConnection(), statement.handle());
    }
    NoteFailedExtStatement(text, status);
    if (EndsTheConnection(status, ExtDBEngine())) CloseExtDB();
}

}  // namespace

StoreResult ExtExecution::FindRow()
{
    if (!result.done()) return result;
    if (!result.status().exactlySuccess()) return StoreResult::NoRow();
    odbc::Status fetched = statement.Fetch();
    if (fetched.successOrInfo()) return StoreResult::Done(std::move(fetched));
    if (fetched.notError()) return StoreResult::NoRow();
    return StoreResult::Failed(std::move(fetched));
}

ExtExecution ExecuteOnExtDB(const std::string& text)
{
    ExtExecution execution;
    execution.statement = GetExtDBStatement();
    if (!execution.statement) {
        execution.result = StoreResult::Unreachable();
        return execution;
    }
    if (g_statementObserver) g_statementObserver(text);
    odbc::Status status = execution.statement.Execute(text);
    NoteExtDBStatementExecuted();
    if (status.notError()) {
        RepeatedFailures& failures = ExternalRepeatedFailures();
        if (failures.AnyFailing()) failures.Worked(text, StatementStationCode(text));
        execution.result = StoreResult::Done(std::move(status));
        return execution;
    }
    ReportFailedExtStatement(text, execution.statement, status);
    execution.result = StoreResult::Failed(std::move(status));
    return execution;
}

StoreResult ExecExtDBSQL(const std::string& text)
{
    LockGuard lock(ExtDBLock());
    return ExecuteOnExtDB(text).result;
}

void SetExtDBStatementObserver(std::function<void(const std::string&)> observer)
{
    LockGuard lock(ExtDBLock());
    g_statementObserver = std::move(observer);
}
