// The external database as the plug-in's own connection meets it: the
// login, every table that TYPE needs under PRENAME with the columns the
// statements name, the stations of ST_STBPRP_B and the width of STCD.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "check/check_result.h"
#include "core/settings.h"

// Connects the external connection (OpenExtDB); the checks below use it.
CheckResult CheckLogin(const SettingsValues& settings);
// One check per table, in the order of WrittenTables.
std::vector<CheckResult> CheckTables(const SettingsValues& settings, bool connected);
// ST_STBPRP_B lists every code.
CheckResult CheckStationTable(const SettingsValues& settings, bool connected, const std::set<std::string>& codes,
                              const std::string& codesSource);
// The longest code fits STCD of every table.
CheckResult CheckCodeWidth(const SettingsValues& settings, bool connected, const std::set<std::string>& codes);
