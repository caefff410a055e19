// The ODBC driver that opens the Access files (the host database and the
// local station databases), and whether it is the real Access driver rather
// than the SQLite driver that stands in for it.
#pragma once

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>

#include "core/settings.h"  // AccessDriverName(): HUX_ACCESS_DRIVER, SQLite3 by default

// Driver names ("Microsoft Access Driver (*.mdb)"), driver files
// ("ODBCJT32.DLL", "ACEODBC.DLL") and the DBMS name "ACCESS".
inline bool IsAccessDriver(const std::string& driverName)
{
    std::string lower = driverName;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static const char* const kParts[] = {"access", "odbcjt", "aceodbc", "jet"};
    return std::any_of(std::begin(kParts), std::end(kParts),
                       [&](const char* part) { return lower.find(part) != std::string::npos; });
}
