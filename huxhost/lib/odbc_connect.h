// Opening ODBC connections the host's way: one environment, the host's
// login timeout, a data source name or a full connection string.
#pragma once

#include <sql.h>

#include <memory>
#include <string>

namespace huxhost {

struct ConnectionCloser {
    void operator()(SQLHDBC connection) const noexcept;
};
// A connection handle that is disconnected and freed when it goes.
using UniqueConnection = std::unique_ptr<void, ConnectionCloser>;

// Connects to `source`: a data source name, or a connection string when it
// holds '=' (user and password are then added as UID and PWD when given).
// Null on failure; nothing is logged.
UniqueConnection ConnectOdbc(const std::string& source, const std::string& user, const std::string& password);

}  // namespace huxhost
