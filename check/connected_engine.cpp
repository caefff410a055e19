#include "check/connected_engine.h"

#include <sqlext.h>

namespace {

constexpr SQLSMALLINT kInfoTextSize = 128;
constexpr const char* kUnnamed = "an engine that the driver does not name";

std::string InfoText(SQLHDBC connection, SQLUSMALLINT item)
{
    SQLCHAR text[kInfoTextSize] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(connection, item, text, sizeof text, &length))) return {};
    return reinterpret_cast<const char*>(text);
}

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
    if (!connection) return engine;
    engine.name = InfoText(connection, SQL_DBMS_NAME);
    engine.version = InfoText(connection, SQL_DBMS_VER);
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
