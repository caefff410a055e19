// The ODBC 3 environments that the connections of the process are made in.
#pragma once

#include <sql.h>

namespace odbc {

// An environment handle, freed when it goes.
class Environment {
public:
    // Null when the driver manager refuses one.
    Environment();
    ~Environment();
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    SQLHENV handle() const { return m_handle; }

private:
    SQLHENV m_handle = nullptr;
};

// How many environments the connections are spread over. A driver keeps
// the connections of one environment in a list that it walks at each
// connect and disconnect (the SQLite driver does), so that with thousands of
// stations in one environment every connect would cost their number.
inline constexpr unsigned kConnectionEnvironments = 64;

// The environment for the next connection, taken in turn from the
// process's environments: each is made at its first use (thread-safe) and
// all are freed at exit. Null when the driver manager refuses one. Objects
// that may close a connection while they are destroyed call
// KeepEnvironments when they are made (Connection does), so that the
// environments outlive them. Neither is to be called from a static
// initialiser: the driver manager reads its configuration when an
// environment is made.
SQLHENV ConnectionEnvironment();
void KeepEnvironments();

}  // namespace odbc
