// The catch-up option, [CATCHUP] ENABLE of the settings file (0 or 1,
// default 0): with 1 the samples whose external write is dropped are owed
// and re-exported by themselves once the external database answers again.
// It is read at start-up with the other settings but is not among the keys
// that the settings dialog writes back, so a file without it stays so.
#pragma once

#include <string>

#include "core/settings.h"

inline constexpr const char* kCatchUpSection = "CATCHUP";
inline constexpr const char* kCatchUpEnableKey = "ENABLE";
inline constexpr const char* kCatchUpEnableDefault = "0";

// Reads the option from the file (any nonzero number enables it).
void ReadCatchUpSetting(const std::string& file = kSettingsFile);
bool CatchUpEnabled();
// Back to off, as before any read.
void ResetCatchUpSetting();
