// Cached rows read back from a station database for the re-export. Every
// reading holds the global Access lock from before its statement until the
// statement is given back, and never longer: what was read is written out
// afterwards, without the lock.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/store_result.h"
#include "host/datetime.h"

class CSaveHisData;

// One cached row: its time and its value columns, none where a column is
// null (a null is not a 0 m level).
struct CachedRow {
    CDateTime time;
    std::optional<float> first;
    std::optional<float> second;
};

// The reading statements of a window, with its start and end as time texts:
// the level tables and ST_V_R from the start up to the end excluded, the
// rain readings up to the end included.
inline constexpr const char* kReadRiverRows =
    "SELECT TM,Z FROM ST_RIVER_R WHERE TM>={ts '%s'} AND TM<{ts '%s'} ORDER BY TM ASC";
inline constexpr const char* kReadReservoirRows =
    "SELECT TM,RZ FROM ST_RSVR_R WHERE TM>={ts '%s'} AND TM<{ts '%s'} ORDER BY TM ASC";
inline constexpr const char* kReadPumpRows =
    "SELECT TM,PPUPZ,PPDWZ FROM ST_PUMP_R WHERE TM>={ts '%s'} AND TM<{ts '%s'} ORDER BY TM ASC";
inline constexpr const char* kReadSluiceRows =
    "SELECT TM,UPZ,DWZ FROM ST_WAS_R WHERE TM>={ts '%s'} AND TM<{ts '%s'} ORDER BY TM ASC";
inline constexpr const char* kReadFactVRows =
    "SELECT TM,FACTV FROM ST_V_R WHERE TM>={ts '%s'} AND TM<{ts '%s'} ORDER BY TM ASC";
inline constexpr const char* kReadRainRows =
    "SELECT TM,DRP FROM ST_PPTN_R WHERE TM>={ts '%s'} AND TM<={ts '%s'} ORDER BY TM ASC";

// The latest cached row before a time (limited to one row).
inline constexpr const char* kPreviousRiverLevel = "SELECT Z FROM ST_RIVER_R WHERE TM<{ts '%s'} ORDER BY TM DESC";
inline constexpr const char* kPreviousReservoirLevel = "SELECT RZ FROM ST_RSVR_R WHERE TM<{ts '%s'} ORDER BY TM DESC";
inline constexpr const char* kPreviousRainReading = "SELECT TM,DRP FROM ST_PPTN_R WHERE TM<{ts '%s'} ORDER BY TM DESC";

inline constexpr const char* kReadErrorPrefix = "SL323 SaveHisData Error SQL: ";
// The previous-row readers end their error line with a carriage return and
// a line feed, the window readers with nothing.
inline constexpr const char* kPreviousRowErrorEnd = "\r\n";
inline constexpr const char* kUnreadableTimePrefix = "SL323 SaveHisData Error TM: ";

// Each read answers done, or no such row for a single row that is not there
// (or null); unreachable when the station cannot be reached; failed when
// its statement or a fetch fails, or its execution gives anything but
// SQL_SUCCESS: it may then have given up rows that the cache holds. A row
// left out because its time does not parse is no failure: reading again
// would not bring it.

// The window's rows in ascending time, the first column as the time, the
// second and third (where the form has them) as values; the rows read
// before a failure. A statement that fails logs the line
// "SL323 SaveHisData Error SQL: " with the statement, then its diagnostics,
// and, when it ended the connection's work, disconnects the station. A row whose time does not parse is logged as
// "SL323 SaveHisData Error TM: " with the time text and the statement, and
// left out.
StoreRead<std::vector<CachedRow>> ReadCachedRows(CSaveHisData& station, const char* form, const CDateTime& start,
                                                 const CDateTime& end);

// The latest level cached in the level table (ST_RIVER_R or ST_RSVR_R)
// strictly before the time. A failed statement is logged as above, the line
// ending in a carriage return and a line feed.
StoreRead<float> GetPreviousLevel(CSaveHisData& station, const std::string& levelTable, const CDateTime& time);

// The latest rain reading cached strictly before the time, with its time.
StoreRead<CachedRow> GetPreviousRainReading(CSaveHisData& station, const CDateTime& time);
