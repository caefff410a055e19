// Making a station's database file: an empty database with the six cache
// tables, put in place only once it is complete.
#pragma once

#include <string>

// True when the file now exists as a database made here; false when no
// database could be made at that path. Failing schema statements are
// skipped.
bool MakeLocalDatabaseFile(const std::string& path);
