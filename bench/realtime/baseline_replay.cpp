/*
 * Replays a recording over directly opened ODBC connections and measures it with the statement
 * clock. The constructor opens one connection per data source, and FailedSource has to come back
 * empty before the figures mean anything, since Replay skips a source that has no plain side.
 * Replay first turns the recording into a plan of resolved pointers, then a thread of its own arms
 * the clock, sends the plan in recorded order and reads the clock's span into the result.
 */
#include "bench/realtime/baseline_replay.h"

#include <chrono>
#include <thread>

#include "bench/realtime/statement_send.h"

namespace rtbench {
namespace {

struct Step {
    huxtest::SqlConnection* connection;
    PlainConnection* plain;
    const RecordedStatement* recorded;
};
using Plan = std::vector<Step>;

void Count(SQLRETURN sent, const RecordedStatement& recorded, ReplayResult& result)
{
    // Only negative codes such as SQL_ERROR and SQL_INVALID_HANDLE count; SQL_SUCCESS_WITH_INFO
    // (1) and SQL_NO_DATA (100) pass. The post-increment keeps the text of the first failure
    // alone.
    if (sent < 0 && result.failed++ == 0) result.firstFailure = recorded.IsStatement() ? recorded.text : "a commit";
}

// Their own functions, so that a profiler can take them apart from the rest
// (see ArmStatementClock).
[[gnu::noinline]] void SendAll(const Plan& plan, ReplayResult& result)
{
    std::string buffer;
    buffer.reserve(1024);
    for (const Step& step : plan)
        Count(SendOnOwnHandle(step.connection->handle(), step.recorded->text, buffer), *step.recorded, result);
}

[[gnu::noinline]] void SendAllKept(const Plan& plan, ReplayResult& result)
{
    for (const Step& step : plan) Count(SendRecorded(*step.plain, *step.recorded), *step.recorded, result);
}

}  // namespace

BaselineReplay::BaselineReplay(const std::map<std::string, std::string>& connectionOfSource)
{
    for (const auto& [source, connectionString] : connectionOfSource) {
        Side& side = m_sides[source];
        side.connection = std::make_unique<huxtest::SqlConnection>(connectionString, true);
        if (side.connection->ok()) side.plain = std::make_unique<PlainConnection>(side.connection->handle());
    }
}

std::string BaselineReplay::FailedSource() const
{
    for (const auto& [source, side] : m_sides) {
        // This test must come first: a side whose connection failed has a null plain, which the
        // next test would dereference.
        if (!side.connection->ok()) return source + ": " + side.connection->error();
        if (!side.plain->ok()) return source + ": no statement handle";
    }
    return {};
}

ReplayResult BaselineReplay::Replay(const std::vector<RecordedStatement>& statements, const std::string& label,
                                    SendingMode mode)
{
    // Resolved before the clock starts, so that the timed loop holds
    // nothing but the statements.
    Plan plan;
    plan.reserve(statements.size());
    for (const RecordedStatement& statement : statements) {
        // In the other modes the connections stay in autocommit, so each statement commits by
        // itself.
        if (!statement.IsStatement() && mode != SendingMode::keptHandleInTransactions) continue;
        const auto side = m_sides.find(statement.dataSource);
        if (side != m_sides.end() && side->second.plain)
            plan.push_back({side->second.connection.get(), side->second.plain.get(), &statement});
    }
    ReplayResult result;
    result.sent = plan.size();
    std::thread sender([&plan, &result, &label, mode] {
        ArmStatementClock(label);
        (mode == SendingMode::ownHandle ? SendAll : SendAllKept)(plan, result);
        const StatementSpan span = StopStatementClock();
        result.seconds = std::chrono::duration<double>(span.last - span.first).count();
        result.cpuSeconds = span.cpuSeconds;
        result.executingSeconds = std::chrono::duration<double>(span.executing).count();
    });
    // The thread writes result through a reference, and the plan points into statements and
    // m_sides, so it has to end before this returns.
    sender.join();
    return result;
}

}  // namespace rtbench
