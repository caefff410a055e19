// Making a station's database file: a copy of an empty database with the
// six cache tables (made once per process), written under a temporary
// name, flushed and only then put in place; and keeping it private.
#pragma once

#include <string>

#include "core/store_result.h"

// Done when the file now exists as a database made here, or exists already
// (made meanwhile by another thread, or before: it is left as it is); failed when no
// database could be made at that path (with the failed connect's
// diagnostics, or the file system's reason). Failing schema statements are
// skipped. The file is made with mode 0600.
StoreResult MakeLocalDatabaseFile(const std::string& path);

// Whether anything is at the path (a folder of that name too).
bool LocalDatabaseFileExists(const std::string& path);

// Takes the group's and others' rights from the database file and the
// SQLite files beside it (write-ahead log, shared memory, journal), as
// they may have from before the files were made private.
void KeepLocalDatabasePrivate(const std::string& path);
