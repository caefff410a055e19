// The kinds of things the plug-in writes: the host's RTU types and data types
// that it exports, the layout variants of the external database with the
// questions the writers ask of them, and the table names.
#pragma once

#include <cstdint>

// RTU types of the stations the plug-in exports. Plain enumerators: they
// cross the host boundary as the integers of its RTU definitions.
enum RtuType : int { kRtuReservoir = 2, kRtuRiver = 5, kRtuPumpingStation = 6, kRtuSluice = 7 };

// Data types of the sensors whose samples have a writer.
enum DataType : int {
    kDataFactV = 0,
    kDataRainfall = 100,
    kDataWaterLevel = 201,
    kDataPumpUpstream = 202,
    kDataPumpDownstream = 203,
    kDataSluiceUpstream = 204,
    kDataSluiceDownstream = 205,
};

bool IsExportedRtuType(int rtuType);
// The state word's thousands digit after the modulo 10000 above 2.
bool IsAbnormalState(int32_t stateWord);

// The TYPE setting: which variant of the external database's layout is
// written. The setting may hold any integer; values outside the three named
// here answer every question below with no.
enum class DatabaseType : int {
    ministry = 0,        // the ministry's standard layout
    flagAndFactV = 1,    // FLAG on the level rows, and the table ST_V_R
    fiveMinuteRain = 2,  // five-minute rainfall intervals and hourly rainfall rows
};

inline DatabaseType DatabaseTypeOf(int setting)
{
    return static_cast<DatabaseType>(setting);
}

// Level rows carry FLAG, and ST_V_R is written, cached and purged.
inline bool HasFlagColumn(DatabaseType type)
{
    return type == DatabaseType::flagAndFactV;
}
inline bool HasFactVTable(DatabaseType type)
{
    return type == DatabaseType::flagAndFactV;
}
// Rainfall intervals are always five minutes, the precipitation table holds
// hourly rows beside the five-minute ones, and writers of five-minute rows
// look only at rows whose INTV is 0.05.
inline bool HasHourlyRainfall(DatabaseType type)
{
    return type == DatabaseType::fiveMinuteRain;
}

// The SL 323 tables, named the same in the external database and in the
// station caches.
namespace table {
inline constexpr const char* kRainfall = "ST_PPTN_R";
inline constexpr const char* kRiver = "ST_RIVER_R";
inline constexpr const char* kReservoir = "ST_RSVR_R";
inline constexpr const char* kPump = "ST_PUMP_R";
inline constexpr const char* kSluice = "ST_WAS_R";
inline constexpr const char* kFactV = "ST_V_R";
inline constexpr const char* kStation = "ST_STBPRP_B";
}  // namespace table
