// The statement texts of the external rows, built from the forms of
// row_forms.h for the owner prefix and the database type of the settings
// given: the real-time writers and the re-export build them alike. The
// station key goes in as the body of an SQL string literal.
#pragma once

#include <string>

#include "core/settings.h"
#include "host/datetime.h"
#include "sl323/row_forms.h"

std::string RainfallInsertStatement(const SettingsValues& settings, const std::string& stationKey,
                                    const CDateTime& time, float drp, const std::string& intv);
// With database type 2, restricted to the five-minute row.
std::string RainfallUpdateStatement(const SettingsValues& settings, const std::string& stationKey,
                                    const CDateTime& time, float drp, const std::string& intv);
// The interval text of the gap between two readings: its hours component
// (whole days not counted) and its minutes component, "%d.%02d".
std::string RainIntervalText(const CDateTimeSpan& gap);

// The FLAG forms with database type 1, the others otherwise.
std::string LevelInsertStatement(const SettingsValues& settings, const LevelTable& table, const std::string& stationKey,
                                 const CDateTime& time, float level, int trend, int flag);
std::string LevelUpdateStatement(const SettingsValues& settings, const LevelTable& table, const std::string& stationKey,
                                 const CDateTime& time, float level, int trend, int flag);

std::string SideLevelInsertStatement(const SettingsValues& settings, const ColumnForms& column,
                                     const std::string& stationKey, const CDateTime& time, float level, int flag);
std::string SideLevelUpdateStatement(const SettingsValues& settings, const ColumnForms& column,
                                     const std::string& stationKey, const CDateTime& time, float level, int flag);

std::string FactVInsertStatement(const SettingsValues& settings, const std::string& stationKey, const CDateTime& time,
                                 float value);
std::string FactVUpdateStatement(const SettingsValues& settings, const std::string& stationKey, const CDateTime& time,
                                 float value);
