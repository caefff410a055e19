#include <functional>

#include "base/mutex.h"
#include "core/plugin_state.h"
#include "host/huxbase.h"
#include "sl323/ext_db.h"
#include "sl323/ext_db_reporting.h"
#include "sl323/ext_db_testing.h"

namespace {

constexpr const char* kExtErrorPrefix = "SL323 Error SQL: ";

thread_local uint64_t t_droppedStatements = 0;

// Set and called with the external database lock held.
std::function<void(const std::string&)> g_statementObserver GUARDED_BY(ExtDBLock());

// The statement goes with the connection that CloseExtDB closes. A hint, when
// one is due, follows the lines of the failure.
void ReportFailedExtStatement(const std::string& text, const odbc::Statement& statement, const odbc::Status& status)
    REQUIRES(ExtDBLock())
{
    WriteErrorInfo(kExtErrorPrefix + text + "\n");
    WriteSQLErrorInfo(ExtDBConnection(), statement.handle());
    NoteFailedExtStatement(text, status);
    CloseExtDB();
}

}  // namespace

bool ExtExecution::FindsRow()
{
    return Clean() && statement.Fetch().successOrInfo();
}

ExtExecution ExecuteOnExtDB(const std::string& text)
{
    ExtExecution execution;
    execution.statement = GetExtDBStatement();
    if (!execution.statement) {
        ++t_droppedStatements;
        return execution;
    }
    if (g_statementObserver) g_statementObserver(text);
    execution.status = execution.statement.Execute(text);
    if (execution.status.notError()) {
        execution.outcome = ExtExecution::Outcome::executed;
        return execution;
    }
    execution.outcome = ExtExecution::Outcome::failed;
    ++t_droppedStatements;
    ReportFailedExtStatement(text, execution.statement, execution.status);
    return execution;
}

void ExecExtDBSQL(const std::string& text)
{
    LockGuard lock(ExtDBLock());
    ExecuteOnExtDB(text);
}

uint64_t ExtDBStatementsDroppedOnThisThread()
{
    return t_droppedStatements;
}

void SetExtDBStatementObserver(std::function<void(const std::string&)> observer)
{
    LockGuard lock(ExtDBLock());
    g_statementObserver = std::move(observer);
}
