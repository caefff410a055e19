#include <sqlext.h>

#include <functional>
#include <mutex>
#include <thread>

#include "core/plugin_state.h"
#include "host/huxbase.h"
#include "sl323/ext_db.h"
#include "sl323/ext_db_testing.h"
#include "sl323/ext_statement.h"

namespace {

constexpr const char* kExtErrorPrefix = "SL323 Error SQL: ";

// The statement being executed and the thread executing it, for a cancel
// from another thread. The mutex keeps a cancel from reaching a statement
// that has already been freed.
std::mutex g_inFlightMutex;
SQLHSTMT g_inFlight = nullptr;
std::thread::id g_inFlightThread;

// Set and called with the plug-in lock held.
std::function<void(const std::string&)> g_statementObserver;

class InFlight {
public:
    explicit InFlight(SQLHSTMT statement) { Publish(statement); }
    ~InFlight() { Publish(nullptr); }
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;

private:
    static void Publish(SQLHSTMT statement)
    {
        std::lock_guard lock(g_inFlightMutex);
        g_inFlight = statement;
        g_inFlightThread = std::this_thread::get_id();
    }
};

}  // namespace

SQLRETURN ExecExtDBStatement(SQLHSTMT statement, const std::string& text)
{
    if (g_statementObserver) g_statementObserver(text);
    InFlight inFlight(statement);
    return SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())), SQL_NTS);
}

void ReportFailedExtStatement(const std::string& text, SQLHSTMT statement)
{
    std::lock_guard lock(PluginLock());
    WriteErrorInfo(kExtErrorPrefix + text + "\n");
    WriteSQLErrorInfo(ExtDBConnection(), statement);
    SQLFreeStmtWithErrorInfo(ExtDBConnection(), statement);
    CloseExtDB();
}

void ExecExtDBSQL(const std::string& text)
{
    std::lock_guard lock(PluginLock());
    ExtStatement statement;
    if (statement && statement.Execute(text) < 0) statement.Fail(text);
}

void CancelExtDBStatementInFlight(std::thread::id executingThread)
{
    std::lock_guard lock(g_inFlightMutex);
    if (g_inFlight != nullptr && g_inFlightThread == executingThread) SQLCancel(g_inFlight);
}

void SetExtDBStatementObserver(std::function<void(const std::string&)> observer)
{
    std::lock_guard lock(PluginLock());
    g_statementObserver = std::move(observer);
}
