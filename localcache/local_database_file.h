// Making a station's database file: an empty database with the six cache
// tables, put in place only once it is complete; and keeping it private.
#pragma once

#include <string>

// True when the file now exists as a database made here; false when no
// database could be made at that path. Failing schema statements are
// skipped. The file is made with mode 0600.
bool MakeLocalDatabaseFile(const std::string& path);

// Takes the group's and others' rights from the database file and the
// SQLite files beside it (write-ahead log, shared memory, journal), as
// they may have from before the files were made private.
void KeepLocalDatabasePrivate(const std::string& path);
