// The plug-in's settings file SL323.ini as the tests and benchmarks write it
// before the plug-in reads it.
#pragma once

#include <optional>
#include <string>

#include "tests/support/sl323_databases.h"

namespace huxtest {

struct SettingsFile {
    // Left out when not set, so that the plug-in takes its defaults.
    std::optional<bool> testData;
    std::optional<bool> errorData;
    std::string sourceName = "SL323";
    std::string preName;
    // With the (empty) password after it; both left out when not set.
    std::optional<std::string> user;
    int type = 0;
    // [CATCHUP] ENABLE; the section left out when not set.
    std::optional<int> catchUp;
};

// The database's data source and owner prefix, and on PostgreSQL the
// server's user.
SettingsFile SettingsFileFor(const Sl323Database& database, int type);
std::string SettingsFileText(const SettingsFile& settings);
// Into the current directory, where the plug-in looks for it.
void WriteSettingsFile(const SettingsFile& settings);

}  // namespace huxtest
