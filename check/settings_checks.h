// The settings file as the plug-in reads it: found and read, values that
// say what they seem to, and a password that only its owner can read.
#pragma once

#include <vector>

#include "check/check_result.h"

// Reads the settings into the plug-in's settings (as start-up does) and
// gives three checks: the file, its values, its password.
std::vector<CheckResult> CheckSettingsFile();
