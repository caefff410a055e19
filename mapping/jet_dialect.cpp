#include "mapping/jet_dialect.h"

#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

struct DialectRow {
    const char* jet;
    const char* sqlite;
};

const DialectRow kDialectRows[] = {
    {kCreateMappingTable, kCreateMappingTableSqlite},
    {kDeleteAllMappings, kDeleteAllMappingsSqlite},
};

// Driver names ("Microsoft Access Driver (*.mdb)"), driver files
// ("ODBCJT32.DLL", "ACEODBC.DLL") and the DBMS name "ACCESS".
const char* const kJetNameParts[] = {"access", "odbcjt", "aceodbc", "jet"};

constexpr const char* kJetFileAttribute = "DBQ";
constexpr const char* kSqliteFileAttribute = "Database";

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string InfoText(SQLHDBC connection, SQLUSMALLINT infoType)
{
    std::vector<char> buffer(256);
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetInfo(connection, infoType, buffer.data(), static_cast<SQLSMALLINT>(buffer.size()), &length);
    if (SQL_SUCCEEDED(rc) && static_cast<size_t>(length) >= buffer.size()) {
        buffer.resize(static_cast<size_t>(length) + 1);
        rc = SQLGetInfo(connection, infoType, buffer.data(), static_cast<SQLSMALLINT>(buffer.size()), &length);
    }
    if (!SQL_SUCCEEDED(rc)) return {};
    return std::string(buffer.data(), std::min(static_cast<size_t>(length), buffer.size() - 1));
}

}  // namespace

bool IsJetDriverName(const std::string& name)
{
    const std::string lower = Lower(name);
    return std::any_of(std::begin(kJetNameParts), std::end(kJetNameParts),
                       [&](const char* part) { return lower.find(part) != std::string::npos; });
}

SqlDialect DialectOfDriverName(const std::string& driverName)
{
    return IsJetDriverName(driverName) ? SqlDialect::jet : SqlDialect::sqlite;
}

SqlDialect DialectOfConnection(SQLHDBC connection)
{
    const bool jet = IsJetDriverName(InfoText(connection, SQL_DRIVER_NAME)) ||
                     IsJetDriverName(InfoText(connection, SQL_DBMS_NAME));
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
