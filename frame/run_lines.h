// The plug-in's first and last line of a run in the host log: what ran (the
// versions of the plug-in and the host) with which settings (never the
// password), so that the runs of one log can be told apart.
#pragma once

#include <string>

#include "core/settings.h"

inline constexpr const char* kPluginName = "HUXEXTDB_SL323";
inline constexpr const char* kRunStartLog =
    "SL323: %s %s starts in %s: SOURCENAME=%s, PRENAME=\"%s\", TYPE=%d, USER=\"%s\", [CATCHUP] ENABLE=%d, folder %s";
inline constexpr const char* kRunStopLog = "SL323: %s %s stopped";

// The start line of these settings, the catch-up setting and the folder.
std::string RunStartLine(const SettingsValues& settings, bool catchUp, const std::string& folder);
// At the end of the start-up, and at the end of the shut-down.
void LogRunStart();
void LogRunStop();
