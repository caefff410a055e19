// What the log says when the station caches stop working and when they work
// again: one line when a failure starts (the folder SLData when it cannot
// be written, otherwise the station's file, with the reason) and one when
// it ends, never one per reading. A failure is a cache that cannot be made
// or connected, or a statement that fails for a cause of the file system
// (read-only, full, unreadable, no database); it ends with the next write
// that works (for the folder: once the folder can be written again).
#pragma once

#include <string>

#include "odbc/status.h"

class CSaveHisData;

// The station's file could not be made or connected: `what` says which
// (empty for a connect), `failure` is the failed connect through the host.
// A data source or driver that the ODBC lists lack adds a hint, once per
// cause for all station caches.
void NoteStationCacheUnusable(const CSaveHisData& station, const std::string& what, const odbc::Status& failure);
// After a statement of the station's cache that failed.
void NoteFailedStationCacheStatement(const CSaveHisData& station, const odbc::Status& status);
// After a write of the station's cache that worked. Cheap while nothing
// fails.
void NoteStationCacheWritten(const CSaveHisData& station);
// Forgets every failure (tests).
void ResetStationCacheFailures();

inline constexpr const char* kCacheFolderFailsLog =
    "SL323: the station caches in %s cannot be written (%s); readings are not cached until they can";
inline constexpr const char* kCacheFolderWorksLog = "SL323: the station caches in %s can be written again";
inline constexpr const char* kCacheFileFailsLog =
    "SL323: the station cache %s cannot be used (%s); readings of station %s are not cached until it can";
inline constexpr const char* kCacheFileWorksLog = "SL323: the station cache %s can be used again";
inline constexpr const char* kCacheFileNotMade = "the database file cannot be made";
inline constexpr const char* kCacheDriverHint =
    "SL323 hint: the ODBC driver \"%s\" of the station caches is not in %s; add it there, or set HUX_ACCESS_DRIVER "
    "to a driver that is";
