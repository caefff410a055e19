/*
 * Asks the driver for the engine's name and version and whether a table's owner is a schema or a
 * catalog, and puts name and version into words for messages.
 */
#include "check/connected_engine.h"

#include <sqlext.h>

#include "odbc/connection_info.h"

namespace {

constexpr const char* kUnnamed = "an engine that the driver does not name";

// A failed call gives 0, the same as a driver that supports none of the uses.
SQLUINTEGER InfoMask(SQLHDBC connection, SQLUSMALLINT item)
{
    SQLUINTEGER mask = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(connection, item, &mask, sizeof mask, nullptr))) return 0;
    return mask;
}

}  // namespace

ConnectedEngine EngineOfConnection(SQLHDBC connection)
{
    ConnectedEngine engine;
    // No connection leaves the defaults: no name, and owners taken as schemas.
    if (!connection) return engine;
    engine.name = odbc::InfoText(connection, SQL_DBMS_NAME);
    engine.version = odbc::InfoText(connection, SQL_DBMS_VER);
    // psqlODBC names both in statements; the schema is its owner there.
    engine.ownerIsCatalog = InfoMask(connection, SQL_SCHEMA_USAGE) == 0 &&
                            (InfoMask(connection, SQL_CATALOG_USAGE) & SQL_CU_DML_STATEMENTS) != 0;
    return engine;
}

std::string EngineText(const ConnectedEngine& engine)
{
    if (engine.name.empty()) return kUnnamed;
    return engine.version.empty() ? engine.name : engine.name + " " + engine.version;
}
