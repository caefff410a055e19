// The tables of every station database: six tables keyed by their time
// column, each with a further index on it, created in this order.
#pragma once

#include <array>

// The primary key on TM allows one row per time, so a second INSERT for the same time fails; the
// writers therefore probe with RecordExists and choose UPDATE when the row is there.
inline constexpr const char* kCreatePptnTable = "CREATE TABLE ST_PPTN_R (TM DATETIME NOT NULL PRIMARY KEY, DRP FLOAT)";
inline constexpr const char* kCreatePptnIndex = "CREATE INDEX IDXTM_PPTN_R ON ST_PPTN_R(TM)";
inline constexpr const char* kCreateRiverTable =
    "CREATE TABLE ST_RIVER_R (TM DATETIME NOT NULL PRIMARY KEY, Z FLOAT, Q FLOAT)";
inline constexpr const char* kCreateRiverIndex = "CREATE INDEX IDXTM_RIVER_R ON ST_RIVER_R(TM)";
inline constexpr const char* kCreateRsvrTable =
    "CREATE TABLE ST_RSVR_R (TM DATETIME NOT NULL PRIMARY KEY, RZ FLOAT, INQ FLOAT, OTQ FLOAT)";
inline constexpr const char* kCreateRsvrIndex = "CREATE INDEX IDXTM_RSVR_R ON ST_RSVR_R(TM)";
// The two levels come as separate samples: the first one for a time inserts the row with the other
// column null, the second updates it.
inline constexpr const char* kCreatePumpTable =
    "CREATE TABLE ST_PUMP_R (TM DATETIME NOT NULL PRIMARY KEY, PPUPZ FLOAT, PPDWZ FLOAT)";
inline constexpr const char* kCreatePumpIndex = "CREATE INDEX IDXTM_PUMP_R ON ST_PUMP_R(TM)";
inline constexpr const char* kCreateWasTable =
    "CREATE TABLE ST_WAS_R (TM DATETIME NOT NULL PRIMARY KEY, UPZ FLOAT, DWZ FLOAT)";
inline constexpr const char* kCreateWasIndex = "CREATE INDEX IDXTM_WAS_R ON ST_WAS_R(TM)";
// Made in every station file, though SaveSample fills it only when HasFactVTable accepts the
// current database type.
inline constexpr const char* kCreateFactVTable = "CREATE TABLE ST_V_R (TM DATETIME NOT NULL PRIMARY KEY, FACTV FLOAT)";
inline constexpr const char* kCreateFactVIndex = "CREATE INDEX IDXTM_V_R ON ST_V_R(TM)";

const std::array<const char*, 12>& LocalSchemaStatements();
