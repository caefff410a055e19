// The statements being executed, each under the thread executing it, so
// that another thread can cancel one: a worker past its stop bound has its
// own statement cancelled, and no other thread's.
#pragma once

#include <sql.h>

#include <thread>

namespace odbc {

// Registers the statement as the calling thread's statement in flight for
// the scope (an execution).
class InFlight {
public:
    explicit InFlight(SQLHSTMT statement);
    ~InFlight();
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;
};

// Cancels the statement that the thread is executing, if it has one in
// flight. The registry's lock is held across the cancel, and an execution
// ends its registration under it: a cancel never reaches a statement whose
// execution has ended, so never one that has been reused or freed since.
void CancelStatementInFlight(std::thread::id thread);

}  // namespace odbc
