// Records the statements that the plug-in sends, each with the data source
// of its connection, so that the baseline can send exactly the same ones;
// and clocks the statements that the plug-in's threads execute.
//
// It stands in front of the driver manager: this program defines
// SQLConnect, SQLDriverConnect, SQLAllocHandle and SQLExecDirect itself (the executable's
// symbols come first for the plug-in's code and the host library alike) and
// passes every call on to unixODBC's. While recording is off the cost is one
// flag test per call, and two clock readings per statement while the clock
// is armed.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace rtbench {

// A statement, or a change of a connection's transactions (the text then
// empty), so that a floor can send the same statements in the same
// transactions.
struct RecordedStatement {
    enum class Kind { statement, autocommitOff, autocommitOn, commit, rollback };
    std::string dataSource;
    std::string text;
    Kind kind = Kind::statement;

    bool IsStatement() const { return kind == Kind::statement; }
};

// From here on, connections made by data source name (SQLConnect) or by
// connection string (SQLDriverConnect, remembered by the name of the file
// that its Database attribute names) are remembered, and every statement
// executed on them is recorded, with every change of their autocommit mode
// and every end of a transaction (SQLSetConnectAttr, SQLEndTran).
void StartRecording();
// The name of the file (without its folder) that the connection string's
// Database attribute names; the whole text when it names none.
std::string FileOfConnectionString(const std::string& text);
void StopRecording();
// What was recorded since the last take, in execution order.
std::vector<RecordedStatement> TakeRecorded();

// The statement clock: from the start of the first statement executed after
// ArmStatementClock() to the end of the last one before StopStatementClock(),
// commits included, on every thread but those left out (the benchmark's own, whose queries
// only watch the databases).
struct StatementSpan {
    std::chrono::steady_clock::time_point first;
    std::chrono::steady_clock::time_point last;
    size_t statements = 0;
    // The longest time between the end of one statement and the start of
    // the next: a pass of the real-time thread that ended within the span
    // would show as a pause of about a second.
    std::chrono::steady_clock::duration longestPause{};
    // The time spent inside SQLExecDirect, summed over the statements.
    std::chrono::steady_clock::duration executing{};
    // Processor time of the thread that ran the first statement, from then
    // until the clock was stopped (the thread must still exist then).
    double cpuSeconds = 0.0;
};
void LeaveThreadOutOfStatementClock();
// Under callgrind the profile is dumped at both ends of the span, the end's
// part named by the label; with --collect-atstart=no
// --toggle-collect='*DrainQueue*' --toggle-collect='*SendAll*' that part
// holds the instructions of the plug-in's drain, or of the baseline's.
void ArmStatementClock(const std::string& label);
StatementSpan StopStatementClock();
// Statements clocked since the clock was armed, so far.
size_t ClockedStatements();

// What a drain's span of statements gives a run's figures.
struct DrainFigures {
    // From the start of the first measured statement to the end of the last.
    double drainSeconds = 0.0;
    // The real-time thread's processor time in that span.
    double drainCpuSeconds = 0.0;
    // Of the span, the time inside the statements' execution.
    double drainExecutingSeconds = 0.0;
    double longestPauseSeconds = 0.0;
};
DrainFigures DrainFiguresOf(const StatementSpan& span);

// The workload is handed over between two passes, so that one pass drains
// it; a pause of the length of the wait between passes would mean that the
// figure holds that wait. Empty when the drain had none; else what to say.
std::string PauseBetweenPasses(const DrainFigures& figures);

}  // namespace rtbench
