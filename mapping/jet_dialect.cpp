/*
 * Decides from a driver or DBMS name whether a database speaks Jet, and swaps a Jet statement for
 * its SQLite form where it does not. The name tests all go through IsJetDriverName; whatever it
 * rejects is treated as SQLite.
 */
#include "mapping/jet_dialect.h"

#include <sqlext.h>

#include <algorithm>
#include <vector>

#include "core/access_driver.h"

namespace {

struct DialectRow {
    const char* jet;
    const char* sqlite;
};

// A statement is found here by its whole Jet text, so one that differs by a single space passes
// through InDialect unchanged.
const DialectRow kDialectRows[] = {
    {kCreateMappingTable, kCreateMappingTableSqlite},
    {kDeleteAllMappings, kDeleteAllMappingsSqlite},
};

constexpr const char* kJetFileAttribute = "DBQ";
constexpr const char* kSqliteFileAttribute = "Database";

std::string InfoText(SQLHDBC connection, SQLUSMALLINT infoType)
{
    std::vector<char> buffer(256);
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetInfo(connection, infoType, buffer.data(), static_cast<SQLSMALLINT>(buffer.size()), &length);
    // The length leaves out the terminator: a name of 256 characters does not fit into 256 bytes
    // and is asked for again with 257.
    if (SQL_SUCCEEDED(rc) && static_cast<size_t>(length) >= buffer.size()) {
        buffer.resize(static_cast<size_t>(length) + 1);
        rc = SQLGetInfo(connection, infoType, buffer.data(), static_cast<SQLSMALLINT>(buffer.size()), &length);
    }
    if (!SQL_SUCCEEDED(rc)) return {};
    // Bounded in case the second call reports a longer text than the buffer holds.
    return std::string(buffer.data(), std::min(static_cast<size_t>(length), buffer.size() - 1));
}

}  // namespace

bool IsJetDriverName(const std::string& name)
{
    return IsAccessDriver(name);
}

SqlDialect DialectOfDriverName(const std::string& driverName)
{
    return IsJetDriverName(driverName) ? SqlDialect::jet : SqlDialect::sqlite;
}

SqlDialect DialectOfConnection(SQLHDBC connection)
{
    const bool jet =
        IsJetDriverName(InfoText(connection, SQL_DRIVER_NAME)) || IsJetDriverName(InfoText(connection, SQL_DBMS_NAME));
    return jet ? SqlDialect::jet : SqlDialect::sqlite;
}

std::string InDialect(const std::string& jetText, SqlDialect dialect)
{
    if (dialect == SqlDialect::jet) return jetText;
    for (const DialectRow& row : kDialectRows) {
        if (jetText == row.jet) return row.sqlite;
    }
    return jetText;
}

const char* FileAttributeOfDriver(const std::string& driverName)
{
    return IsJetDriverName(driverName) ? kJetFileAttribute : kSqliteFileAttribute;
}
