// The floor of the re-export: the statements that the plug-in sent,
// recorded, sent again in plain ODBC calls on each connection's one
// statement handle, in the recorded transactions, with the plug-in's
// reading of each result and nothing else.
#pragma once

#include <sql.h>

#include <cstdint>

#include "bench/realtime/plain_connection.h"
#include "bench/realtime/statement_recorder.h"

namespace rybench {

// A look-up of the latest row before a time is limited to one row and
// fetched once, its columns read; an external row probe is fetched once;
// every other query's rows are fetched and read whole, column by column.
// A change of the transactions is applied as recorded.
SQLRETURN SendAsThePlugin(rtbench::PlainConnection& connection, const rtbench::RecordedStatement& recorded);

// The export thread's wait after a station-day, a timed wait on an event
// that nobody signals, made with the standard library's own timed wait.
void WaitAfterStationDay(uint32_t milliseconds);

}  // namespace rybench
