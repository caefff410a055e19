// The baseline: the recorded statements sent straight through plain ODBC
// calls, with one fetch after a probe that ran cleanly, and no code of the
// project in between.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/realtime/plain_connection.h"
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

enum class SendingMode {
    // The raw loop: a statement handle made and freed for each statement,
    // every statement its own transaction.
    ownHandle,
    // Each connection's one statement handle kept, every statement its own
    // transaction: what the plug-in did before its passes had transactions.
    keptHandle,
    // The kept handle, and the recorded transactions: the same work as the
    // plug-in's.
    keptHandleInTransactions,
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
    // thread sends its own. Changes of the transactions count as sent.
    ReplayResult Replay(const std::vector<RecordedStatement>& statements, const std::string& label, SendingMode mode);

private:
    struct Side {
        std::unique_ptr<huxtest::SqlConnection> connection;
        std::unique_ptr<PlainConnection> plain;
    };
    std::map<std::string, Side> m_sides;
};

}  // namespace rtbench
