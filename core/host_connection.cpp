#include "core/host_connection.h"

bool OpenThroughHost(odbc::Connection& connection, const std::string& dataSource, const std::string& user,
                     const std::string& password)
{
    if (connection.connected()) connection.Close();
    SQLHDBC handle = nullptr;
    const bool connected = OpenDatabase(dataSource, user, password, &handle) != 0;
    connection.Adopt(connected ? handle : nullptr);
    return connected;
}
