#include "sl323/ext_db.h"

#include <sqlext.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

#include "core/plugin_state.h"
#include "core/settings.h"
#include "host/huxbase.h"
#include "sl323/ext_db_testing.h"

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kDefaultReconnectPause = std::chrono::seconds(kReconnectPauseSeconds);

// Everything below is used with the plug-in lock held, except the counter.
SQLHDBC g_connection = nullptr;
// When the last connect failed; empty after a successful one. A steady clock,
// because the host's clock may be set back and forth.
std::optional<SteadyClock::time_point> g_lastFailedConnect;
std::chrono::milliseconds g_reconnectPause = kDefaultReconnectPause;
std::atomic<int> g_connectAttempts{0};

// While a failed connect is recent, statements behave as with an unreachable
// database instead of waiting for another login time-out each.
bool InReconnectPause()
{
    return g_lastFailedConnect && SteadyClock::now() - *g_lastFailedConnect < g_reconnectPause;
}

void BoundQueryTime(SQLHSTMT statement)
{
    SQLSetStmtAttr(statement, SQL_ATTR_QUERY_TIMEOUT,
                   reinterpret_cast<SQLPOINTER>(static_cast<uintptr_t>(kExtDBQueryTimeoutSeconds)), SQL_IS_UINTEGER);
}

}  // namespace

bool OpenExtDB()
{
    std::lock_guard lock(PluginLock());
    const SettingsValues settings = CurrentSettings();
    ++g_connectAttempts;
    const bool connected = OpenDatabase(settings.sourceName, settings.user, settings.password, &g_connection) != 0;
    if (connected)
        g_lastFailedConnect.reset();
    else
        g_lastFailedConnect = SteadyClock::now();
    return connected;
}

void CloseExtDB()
{
    std::lock_guard lock(PluginLock());
    CloseDatabase(&g_connection);
}

SQLHSTMT GetExtDBStatement()
{
    // Within the pause the database counts as unreachable without a new try.
    if (g_connection == nullptr && (InReconnectPause() || !OpenExtDB())) return nullptr;
    SQLHSTMT statement = nullptr;
    if (SQLAllocStmtWithErrorInfo(g_connection, &statement) == 0) {
        CloseExtDB();
        return nullptr;
    }
    BoundQueryTime(statement);
    return statement;
}

SQLHDBC ExtDBConnection()
{
    return g_connection;
}

void SetExtDBReconnectPause(std::chrono::milliseconds pause)
{
    std::lock_guard lock(PluginLock());
    g_reconnectPause = pause;
}

void ForgetFailedExtDBConnect()
{
    g_lastFailedConnect.reset();
}

int ExtDBConnectAttempts()
{
    return g_connectAttempts;
}

void ResetExtDBForTesting()
{
    std::lock_guard lock(PluginLock());
    CloseExtDB();
    g_lastFailedConnect.reset();
    g_reconnectPause = kDefaultReconnectPause;
    g_connectAttempts = 0;
    SetExtDBStatementObserver({});
}
