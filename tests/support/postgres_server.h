// The PostgreSQL server that scripts/test starts (scripts/pg_test_server),
// found through HUX_TEST_PG_HOST / HUX_TEST_PG_PORT / HUX_TEST_PG_USER, and
// stopped and started again by the fault tests.
#pragma once

#include <string>

namespace huxtest {

// The three variables name a server.
bool PostgresConfigured();
// Configured and answering; a process that uses the server holds its
// shared lock from here on (see StopPostgres).
bool PostgresAvailable();
std::string PostgresHost();
std::string PostgresPort();
std::string PostgresUser();
std::string PostgresAdminConnectionString(const std::string& database = "postgres");
// A fresh name for a database of this process.
std::string NextPostgresDatabaseName();

// CI sets CI=true: there a test that needs the server fails without it.
bool RunningInCI();

// The server is shared by tests running in parallel: a test process that
// uses it holds a shared lock until it ends, and StopPostgres first takes
// that lock exclusively, so it waits until the other users are done and
// holds new ones back until StartPostgres. Each test runs in a process of
// its own under ctest.
void ShareTheServer();
bool StopPostgres();
bool StartPostgres();
// True between this process's StopPostgres and StartPostgres.
bool PostgresStoppedByThisTest();

}  // namespace huxtest

// Skips the test when the server is missing, or fails it under CI=true.
#define HUX_REQUIRE_POSTGRES()                                                               \
    do {                                                                                     \
        if (!::huxtest::PostgresAvailable()) {                                               \
            if (::huxtest::RunningInCI()) FAIL() << "PostgreSQL test server is not running"; \
            GTEST_SKIP() << "PostgreSQL test server is not running";                         \
        }                                                                                    \
    } while (0)
