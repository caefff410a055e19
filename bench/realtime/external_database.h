// The external SL 323 database of a run: the tests' own (a fresh SQLite file,
// or a PostgreSQL or MariaDB database, from the schema files under schema/,
// registered as a data source), in the layout the benchmark writes, with the
// station caches' SQLite settings. Failures show as ok() and error().
#pragma once

#include "tests/support/sl323_databases.h"

namespace rtbench {

using huxtest::Engine;
using huxtest::EngineName;
using huxtest::MariadbConfigured;
using huxtest::PostgresConfigured;
using ExternalDatabase = huxtest::Sl323Database;

// The database type whose layout the benchmark writes (levels with FLAG).
inline constexpr int kBenchDatabaseType = 1;

// The same journal as the station caches: a reader never blocks the writer.
inline huxtest::Sl323Options ExternalDatabaseOptions()
{
    huxtest::Sl323Options options;
    options.sqliteSettings = {{"JournalMode", "WAL"}, {"SyncPragma", "NORMAL"}};
    options.allowFailure = true;
    return options;
}

}  // namespace rtbench
