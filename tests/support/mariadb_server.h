// The MariaDB server that scripts/test starts (scripts/mariadb_test_server),
// found through HUX_TEST_MARIADB_HOST / HUX_TEST_MARIADB_PORT /
// HUX_TEST_MARIADB_USER, and stopped and started again by the fault tests.
// It is shared between test processes as the PostgreSQL server is (see
// postgres_server.h).
#pragma once

#include <string>

namespace huxtest {

inline constexpr const char* kMariadbDriver = "MariaDB Unicode";
// Every connection of the tests and every data source they register speaks
// it, as the README's set-up does.
inline constexpr const char* kMariadbCharset = "utf8mb4";

// The three variables name a server.
bool MariadbConfigured();
// Configured and answering; a process that uses the server holds its
// shared lock from here on.
bool MariadbAvailable();
std::string MariadbHost();
std::string MariadbPort();
std::string MariadbUser();
// As the tests' account, which may do everything; an empty database names
// none.
std::string MariadbAdminConnectionString(const std::string& database = "");
// A fresh name for a database of this process.
std::string NextMariadbDatabaseName();

void ShareTheMariadbServer();
// Waits for the other processes that use the server, then stops it; the
// start takes it up again on the same port with its data.
bool StopMariadb();
bool StartMariadb();
// True between this process's StopMariadb and StartMariadb.
bool MariadbStoppedByThisTest();

}  // namespace huxtest
