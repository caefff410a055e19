// The mapping table's statements as the Jet engine takes them, and the forms
// that say the same on other engines (SQLite above all). A Jet or Access
// driver is sent the original text.
#pragma once

#include <sql.h>

#include <string>

inline constexpr const char* kCreateMappingTable =
    "CREATE TABLE HUXTOSLID (RTUID INT NOT NULL PRIMARY KEY, SLID TEXT(10) WITH COMP)";
inline constexpr const char* kCreateMappingTableSqlite =
    "CREATE TABLE HUXTOSLID (RTUID INT NOT NULL PRIMARY KEY, SLID TEXT(10) CHECK (length(SLID) <= 10))";
inline constexpr const char* kDeleteAllMappings = "DELETE * FROM HUXTOSLID";
inline constexpr const char* kDeleteAllMappingsSqlite = "DELETE FROM HUXTOSLID";

enum class SqlDialect { jet, sqlite };

// Whether a driver name, or a DBMS name the driver reports, is the Access
// driver or the Jet engine.
bool IsJetDriverName(const std::string& name);
SqlDialect DialectOfDriverName(const std::string& driverName);
// Asks the connection for its driver name and its DBMS name.
SqlDialect DialectOfConnection(SQLHDBC connection);

// The statement in the dialect: for Jet, and for a text the table does not
// hold, the text itself.
std::string InDialect(const std::string& jetText, SqlDialect dialect);

// The connection attribute that names the database file: DBQ for the
// Access driver, Database for the SQLite driver.
const char* FileAttributeOfDriver(const std::string& driverName);
