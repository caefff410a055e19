#include "mapping/jet_dialect.h"

#include <sqlext.h>

#include "core/access_driver.h"
#include "odbc/connection_info.h"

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
    const bool jet = IsJetDriverName(odbc::InfoText(connection, SQL_DRIVER_NAME)) ||
                     IsJetDriverName(odbc::InfoText(connection, SQL_DBMS_NAME));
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
