// The ODBC 3 environment that every connection of the process is made in.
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

// The process's one environment, made on first use (thread-safe) and freed
// at exit. Objects that may close a connection while they are destroyed
// call this when they are made (Connection does), so that the environment
// outlives them. Not to be called from a static initialiser: the driver
// manager reads its configuration when the environment is made.
SQLHENV SharedEnvironment();

}  // namespace odbc
