// The engine behind a connection, as its driver names it: the check's
// lines name it, its fixes are spelled for it, and the catalog functions
// are asked in its terms (on MariaDB a table's owner is a catalog, its
// database, and Connector/ODBC refuses a schema name).
#pragma once

#include <sql.h>

#include <string>

struct ConnectedEngine {
    // SQL_DBMS_NAME ("PostgreSQL", "MariaDB", "SQLite"); empty when the
    // driver does not say.
    std::string name;
    // SQL_DBMS_VER, as the driver gives it ("10.11.000019").
    std::string version;
    // The driver names no schemas in statements, but catalogs: the owner
    // prefix of a table is a catalog.
    bool ownerIsCatalog = false;
};

ConnectedEngine EngineOfConnection(SQLHDBC connection);

// "MariaDB 10.11.000019"; "an engine that the driver does not name".
std::string EngineText(const ConnectedEngine& engine);
