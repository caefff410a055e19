// The baseline: the recorded statements sent straight through ODBC, with one
// fetch after a probe that ran cleanly, and no plug-in or host code in
// between. Either the raw loop that makes and frees a statement handle for
// each statement, or each connection's one statement kept and reset between
// statements, as the ODBC toolkit does for the plug-in.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/realtime/statement_recorder.h"
#include "tests/support/sql_connection.h"

namespace rtbench {

// Measured with the statement clock, as the plug-in's runs are.
struct ReplayResult {
    double seconds = 0.0;
    double cpuSeconds = 0.0;
    double executingSeconds = 0.0;
    size_t sent = 0;
    size_t failed = 0;
    std::string firstFailure;
};

class BaselineReplay {
public:
    // One connection of the benchmark's own per data source name of the
    // recording.
    explicit BaselineReplay(const std::map<std::string, std::string>& connectionOfSource);

    // The source whose connection failed, if any.
    std::string FailedSource() const;

    // Statements of sources without a connection here are left out. They
    // are sent from a thread of their own, as the plug-in's real-time
    // thread sends its own.
    ReplayResult Replay(const std::vector<RecordedStatement>& statements, const std::string& label, bool keptStatement);

private:
    std::map<std::string, std::unique_ptr<huxtest::SqlConnection>> m_connections;
};

}  // namespace rtbench
