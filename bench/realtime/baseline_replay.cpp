#include "bench/realtime/baseline_replay.h"

#include <sqlext.h>

#include <chrono>
#include <thread>

namespace rtbench {
namespace {

bool IsProbe(const std::string& text)
{
    return text.rfind("SELECT", 0) == 0;
}

// Allocate, execute, fetch once after a clean probe, free: what every
// statement of the plug-in costs at the least.
SQLRETURN Send(SQLHDBC connection, const std::string& text, std::string& buffer)
{
    SQLHSTMT statement = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement))) return SQL_ERROR;
    buffer = text;
    const SQLRETURN result = SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(buffer.data()), SQL_NTS);
    if (result == SQL_SUCCESS && IsProbe(text)) SQLFetch(statement);
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    return result;
}

using Plan = std::vector<std::pair<SQLHDBC, const std::string*>>;

// Its own function, so that a profiler can take it apart from the rest
// (see ArmStatementClock).
[[gnu::noinline]] void SendAll(const Plan& plan, ReplayResult& result)
{
    std::string buffer;
    buffer.reserve(1024);
    for (const auto& [connection, text] : plan) {
        if (Send(connection, *text, buffer) >= 0) continue;
        if (result.failed++ == 0) result.firstFailure = *text;
    }
}

}  // namespace

BaselineReplay::BaselineReplay(const std::map<std::string, std::string>& connectionOfSource)
{
    for (const auto& [source, connectionString] : connectionOfSource)
        m_connections[source] = std::make_unique<huxtest::SqlConnection>(connectionString, true);
}

std::string BaselineReplay::FailedSource() const
{
    for (const auto& [source, connection] : m_connections) {
        if (!connection->ok()) return source + ": " + connection->error();
    }
    return {};
}

ReplayResult BaselineReplay::Replay(const std::vector<RecordedStatement>& statements, const std::string& label)
{
    // Resolved before the clock starts, so that the timed loop holds
    // nothing but the statements.
    Plan plan;
    plan.reserve(statements.size());
    for (const RecordedStatement& statement : statements) {
        const auto connection = m_connections.find(statement.dataSource);
        if (connection != m_connections.end() && connection->second->ok())
            plan.emplace_back(connection->second->handle(), &statement.text);
    }
    ReplayResult result;
    result.sent = plan.size();
    std::thread sender([&plan, &result, &label] {
        ArmStatementClock(label);
        SendAll(plan, result);
        const StatementSpan span = StopStatementClock();
        result.seconds = std::chrono::duration<double>(span.last - span.first).count();
        result.cpuSeconds = span.cpuSeconds;
        result.executingSeconds = std::chrono::duration<double>(span.executing).count();
    });
    sender.join();
    return result;
}

}  // namespace rtbench
