// Files and folders that only their owner may read and write. The database
// password that the Windows host relied on protects nothing with the SQLite
// driver, which ignores it, so the host database and the station caches are
// kept private by the file system instead.
#pragma once

#include <string>

inline constexpr unsigned kPrivateFileMode = 0600;
inline constexpr unsigned kPrivateFolderMode = 0700;

// Creates the file empty with mode 0600 when no entry of that name exists;
// true only when it was made now.
bool CreatePrivateFile(const std::string& path);

// CreatePrivateFile, or when the file exists KeepFilePrivate. False when a
// missing file could not be created.
bool MakePrivateFile(const std::string& path);

// Takes the group's and others' rights from the regular file when it
// exists; nothing is created. A mode that cannot be changed (a file of
// another owner) is left as it is.
void KeepFilePrivate(const std::string& path);
