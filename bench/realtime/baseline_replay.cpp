/*
 * Sends recorded statements over ODBC on connections of its own and times them with the statement
 * clock. The constructor opens the connections, FailedSource tells whether one did not open, and
 * Replay pairs each statement with its connection before a separate thread sends them in recorded
 * order. A failing statement is counted and does not stop the replay.
 */
#include "bench/realtime/baseline_replay.h"

#include <chrono>
#include <thread>

#include "bench/realtime/statement_send.h"

namespace rtbench {
namespace {

using Plan = std::vector<std::pair<huxtest::SqlConnection*, const std::string*>>;

// Errors in ODBC are negative (SQL_ERROR is -1), while SQL_NO_DATA and SQL_SUCCESS_WITH_INFO are
// positive and pass. The text is kept only when the count leaves 0.
void Count(SQLRETURN sent, const std::string& text, ReplayResult& result)
{
    if (sent < 0 && result.failed++ == 0) result.firstFailure = text;
}

// Their own functions, so that a profiler can take them apart from the rest
// (see ArmStatementClock).
[[gnu::noinline]] void SendAll(const Plan& plan, ReplayResult& result)
{
    // One buffer serves the whole loop, reserved up front to keep allocations out of the timing.
    std::string buffer;
    buffer.reserve(1024);
    for (const auto& [connection, text] : plan)
        Count(SendOnOwnHandle(connection->handle(), *text, buffer), *text, result);
}

[[gnu::noinline]] void SendAllKept(const Plan& plan, ReplayResult& result)
{
    for (const auto& [connection, text] : plan)
        Count(SendOnKeptStatement(connection->toolkitConnection(), *text), *text, result);
}

}  // namespace

BaselineReplay::BaselineReplay(const std::map<std::string, std::string>& connectionOfSource)
{
    for (const auto& [source, connectionString] : connectionOfSource)
        m_connections[source] = std::make_unique<huxtest::SqlConnection>(connectionString, true);
}

// The first failure in the order of source names; empty when all connections are up.
std::string BaselineReplay::FailedSource() const
{
    for (const auto& [source, connection] : m_connections) {
        if (!connection->ok()) return source + ": " + connection->error();
    }
    return {};
}

ReplayResult BaselineReplay::Replay(const std::vector<RecordedStatement>& statements, const std::string& label,
                                    bool keptStatement)
{
    // Resolved before the clock starts, so that the timed loop holds
    // nothing but the statements.
    Plan plan;
    // The plan holds pointers into `statements` and m_connections, so neither may change until the
    // sender has been joined.
    plan.reserve(statements.size());
    for (const RecordedStatement& statement : statements) {
        const auto connection = m_connections.find(statement.dataSource);
        if (connection != m_connections.end() && connection->second->ok())
            plan.emplace_back(connection->second.get(), &statement.text);
    }
    ReplayResult result;
    // Counts failed statements too, but not those left out of the plan.
    result.sent = plan.size();
    std::thread sender([&plan, &result, &label, keptStatement] {
        // Armed and stopped on the sending thread itself, so starting and joining the thread stay
        // outside the span.
        ArmStatementClock(label);
        (keptStatement ? SendAllKept : SendAll)(plan, result);
        const StatementSpan span = StopStatementClock();
        result.seconds = std::chrono::duration<double>(span.last - span.first).count();
        result.cpuSeconds = span.cpuSeconds;
        result.executingSeconds = std::chrono::duration<double>(span.executing).count();
    });
    sender.join();
    return result;
}

}  // namespace rtbench
