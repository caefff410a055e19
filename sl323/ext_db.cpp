#include "sl323/ext_db.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <utility>

#include "base/mutex.h"
#include "core/data_source_text.h"
#include "core/host_connection.h"
#include "core/lost_connection.h"
#include "core/plugin_state.h"
#include "core/settings.h"
#include "core/sql_text.h"
#include "host/huxbase.h"
#include "odbc/connection.h"
#include "odbc/handles.h"
#include "sl323/ext_db_reporting.h"
#include "sl323/ext_db_rollback_level.h"

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kDefaultReconnectPause = std::chrono::seconds(kReconnectPauseSeconds);

// Everything below is used with the external database lock held, except the counter.
odbc::Connection& ExtConnection() REQUIRES(ExtDBLock())
{
    static odbc::Connection connection(kHostHandles,
                                       {.queryTimeoutSeconds = kExtDBQueryTimeoutSeconds, .cancellable = true});
    return connection;
}

// When the last connect failed; empty after a successful one. A steady clock,
// because the host's clock may be set back and forth.
std::optional<SteadyClock::time_point> g_lastFailedConnect GUARDED_BY(ExtDBLock());
std::chrono::milliseconds g_reconnectPause GUARDED_BY(ExtDBLock()) = kDefaultReconnectPause;
std::atomic<int> g_connectAttempts{0};
std::function<void()> g_connectedCallback GUARDED_BY(ExtDBLock());

struct ConnectionTransaction {
    // Transaction scopes entered.
    int scopes = 0;
    // Statements executed in the connection's transaction.
    size_t statements = 0;
    // A transaction with statements went with its connection.
    bool lost = false;
    // The data source ends a transaction at a refused statement: none is
    // begun on it.
    bool autocommitOnly = false;
    DatabaseEngine engine = DatabaseEngine::other;
};
ConnectionTransaction g_transaction GUARDED_BY(ExtDBLock());

// While a failed connect is recent, statements behave as with an unreachable
// database instead of waiting for another login time-out each.
bool InReconnectPause() REQUIRES(ExtDBLock())
{
    return g_lastFailedConnect && SteadyClock::now() - *g_lastFailedConnect < g_reconnectPause;
}

// The data source's entry as one text: by its name, the driver manager and
// the driver would parse all of odbc.ini, a section per station, for each
// key. A login that a connection string would carry only in braces goes by
// name, as before.
std::string ConnectSource(const SettingsValues& settings)
{
    const bool plainLogin = odbc::ConnectionAttributeValue(settings.user) == settings.user &&
                            odbc::ConnectionAttributeValue(settings.password) == settings.password;
    if (!plainLogin) return settings.sourceName;
    return DataSourceConnectionText(settings.sourceName).value_or(settings.sourceName);
}

}  // namespace

StoreResult OpenExtDB()
{
    LockGuard lock(ExtDBLock());
    const SettingsValues settings = CurrentSettings();
    ++g_connectAttempts;
    const std::string source = ConnectSource(settings);
    const StoreResult connected = OpenThroughHost(ExtConnection(), source, settings.user, settings.password);
    NoteExtDBConnect(settings, connected);
    if (connected.missed()) {
        g_lastFailedConnect = SteadyClock::now();
        return connected;
    }
    g_lastFailedConnect.reset();
    g_transaction.engine = EngineOf(ExtConnection().handle());
    g_transaction.autocommitOnly = RefusedStatementEndsTransaction(ProtocolOfSource(source));
    if (g_connectedCallback) g_connectedCallback();
    return connected;
}

void CloseExtDB()
{
    LockGuard lock(ExtDBLock());
    if (ExtConnection().inTransaction() && g_transaction.statements > 0) g_transaction.lost = true;
    g_transaction.statements = 0;
    ExtConnection().Close();
}

odbc::Statement GetExtDBStatement()
{
    // Within the pause the database counts as unreachable without a new try.
    if (!ExtConnection().connected() && (InReconnectPause() || OpenExtDB().missed())) return {};
    if (g_transaction.scopes > 0 && !g_transaction.autocommitOnly && !ExtConnection().inTransaction())
        ExtConnection().BeginTransaction();
    odbc::Statement statement = ExtConnection().Borrow();
    if (!statement) CloseExtDB();
    return statement;
}

StoreResult ExtDBAnswers()
{
    LockGuard lock(ExtDBLock());
    return GetExtDBStatement() ? StoreResult::Done() : StoreResult::Unreachable();
}

SQLHDBC ExtDBConnection()
{
    return ExtConnection().handle();
}

DatabaseEngine ExtDBEngine()
{
    return g_transaction.engine;
}

void EnterExtDBTransaction()
{
    ++g_transaction.scopes;
}

void LeaveExtDBTransaction()
{
    --g_transaction.scopes;
}

void NoteExtDBStatementExecuted()
{
    if (ExtConnection().inTransaction()) ++g_transaction.statements;
}

size_t ExtDBTransactionStatements()
{
    return g_transaction.statements;
}

StoreResult CommitExtDBTransaction()
{
    StoreResult committed;
    if (ExtConnection().inTransaction()) {
        const size_t statements = g_transaction.statements;
        odbc::Status ended = ExtConnection().EndTransaction(true);
        g_transaction.statements = 0;
        if (!ended.notError()) {
            WriteErrorInfo(FormatSql(kExtCommitFailedLog, static_cast<unsigned long>(statements),
                                     ended.DescribeRecords().c_str()));
            CloseExtDB();
            committed = StoreResult::Failed(std::move(ended));
        }
    }
    if (g_transaction.lost) {
        g_transaction.lost = false;
        if (committed.answered()) committed = LostTransaction();
    }
    return committed;
}

void SetExtDBReconnectPause(std::chrono::milliseconds pause)
{
    LockGuard lock(ExtDBLock());
    g_reconnectPause = pause;
}

void ForgetFailedExtDBConnect()
{
    g_lastFailedConnect.reset();
    ForgetExtDBHints();
}

void SetExtDBConnectedCallback(std::function<void()> callback)
{
    LockGuard lock(ExtDBLock());
    g_connectedCallback = std::move(callback);
}

int ExtDBConnectAttempts()
{
    return g_connectAttempts;
}

void ResetExtDBConnection()
{
    LockGuard lock(ExtDBLock());
    CloseExtDB();
    g_lastFailedConnect.reset();
    g_reconnectPause = kDefaultReconnectPause;
    g_connectAttempts = 0;
    g_connectedCallback = {};
    g_transaction = {};
}
