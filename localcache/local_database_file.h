// Making a station's database file: a copy of an empty database with the
// six cache tables (made once per process), written under a temporary
// name, flushed and only then put in place; and keeping it private.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/store_result.h"

// Done when the file now exists as a database made here, or exists already
// (made meanwhile by another thread, or before: it is left as it is); failed when no
// database could be made at that path (with the failed connect's
// diagnostics, or the file system's reason). Failing schema statements are
// skipped. The file is made with mode 0600.
StoreResult MakeLocalDatabaseFile(const std::string& path);

// The files of many new stations at once, for the same result as
// MakeLocalDatabaseFile on each but one flush of the disk in all: every
// missing file is written under its temporary name, the file systems that
// hold them are flushed once, and only then does each take its name. Best
// effort: a file that could not be made here is left missing, for
// MakeLocalDatabaseFile to make (and report) on its own. Stops writing once
// `givenUp` gives true; what was written is still put in place.
void MakeLocalDatabaseFiles(const std::vector<std::string>& paths, const std::function<bool()>& givenUp);

// Whether anything is at the path (a folder of that name too).
bool LocalDatabaseFileExists(const std::string& path);

// Takes the group's and others' rights from the database file and the
// SQLite files beside it (write-ahead log, shared memory, journal), as
// they may have from before the files were made private.
void KeepLocalDatabasePrivate(const std::string& path);
