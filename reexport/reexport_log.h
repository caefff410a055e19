// What the log says of an operator's re-export run: its start (stations and
// range), and either its end (station-days done and failed) or its stop (by
// the operator's 停止 or the plug-in's exit, with what was left).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host/datetime.h"

inline constexpr const char* kReexportStartLog =
    "SL323: re-export of %lu station-days of %lu stations (%s) from %s to %s starts";
inline constexpr const char* kReexportEndLog = "SL323: re-export ended: %lu station-days done, %lu failed";
inline constexpr const char* kReexportStopLog =
    "SL323: re-export stopped by %s: %lu station-days done, %lu failed, %lu not tried";
inline constexpr const char* kStoppedByOperator = "the operator (停止)";
inline constexpr const char* kStoppedByExit = "the plug-in's exit";
// Stations named in the start line; the rest are counted.
inline constexpr size_t kReexportStationsNamed = 10;
inline constexpr const char* kMoreStations = " and %lu more";

enum class ReexportStop { none, byOperator, byExit };

struct ReexportTally {
    size_t stationDays = 0;  // of the whole run
    size_t done = 0;
    size_t failed = 0;
};

void LogReexportStart(const std::vector<std::string>& stationKeys, const CDateTime& start, const CDateTime& end,
                      size_t stationDays);
// The end line, or the stop line when a stop ended the run.
void LogReexportEnd(const ReexportTally& tally, ReexportStop stop);
