// How the host connects to a data source: with its login timeout.
#pragma once

#include "odbc/handles.h"

namespace huxhost {

odbc::ConnectOptions HostConnectOptions();

}  // namespace huxhost
