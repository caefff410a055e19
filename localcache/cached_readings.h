// Cached rows read back from a station database for the re-export. Every
// reading holds the global Access lock from before its statement until the
// statement is given back, and never longer: what was read is written out
// afterwards, without the lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

// The window's rows in ascending time, the first column as the time, the
// second and third (where the form has them) as values. Empty when the
// station cannot be reached, or when the statement fails: then the line
// "SL323 SaveHisData Error SQL: " with the statement is logged, then its
// diagnostics, and the station disconnected. A row whose time does not parse
// is logged as "SL323 SaveHisData Error TM: " with the time text and the
// statement, and left out.
std::vector<CachedRow> ReadCachedRows(CSaveHisData& station, const char* form, const CDateTime& start,
                                      const CDateTime& end);

// The latest level cached in the level table (ST_RIVER_R or ST_RSVR_R)
// strictly before the time, into `level`. False, leaving `level` as it was,
// when there is none, when it is null, or when the reading fails (logged as
// above, the line ending in a carriage return and a line feed).
bool GetPreviousLevel(CSaveHisData& station, const std::string& levelTable, const CDateTime& time, float& level);

// The latest rain reading cached strictly before the time, with its time;
// none as GetPreviousLevel gives false.
std::optional<CachedRow> GetPreviousRainReading(CSaveHisData& station, const CDateTime& time);

// How many reads above, on the calling thread, gave up rows that the cache
// may hold: the station unreachable, or a statement or fetch that failed.
// A row left out for its time is not counted: reading again would not
// bring it. A caller compares the count before and after its reads.
uint64_t CachedReadsFailedOnThisThread();
