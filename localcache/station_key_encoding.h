// The one way a station key becomes part of a file name or an ODBC data
// source name: every byte outside [A-Za-z0-9_-] is percent-encoded, so that
// no key can leave the SLData folder or break a data source name, while
// plain codes such as 1204 or 60101500 stay as they are.
#pragma once

#include <string>

std::string EncodeStationKey(const std::string& key);

// "SL_" and the encoded key: the stem of the station's database file and
// its data source name ("SL_" for the empty key). A name that would pass
// the driver manager's 32 characters (a key of Chinese characters, say)
// keeps its first 15 characters, then '~' and the key's hash in 16 hex
// digits. The name of the station's database file.
std::string StationDatabaseName(const std::string& key);

// The station's ODBC data source name. unixODBC compares data source names
// without regard to case, so a key with lower-case letters (whose file name
// could differ from another's only in case) gets its database name
// followed by '~' and a mark of which of its letters are lower-case: one
// hex digit per four letters, in their order, bit 0 for the first of them
// ("abc" gives SL_abc~7, "AbC" SL_AbC~2). Every other key's data source
// name is its database name. Shortened beyond 32 characters as that is.
std::string StationDataSourceName(const std::string& key);
