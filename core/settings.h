// The plug-in's settings, read from .\SL323.ini at start-up and written back
// when the operator confirms the settings dialog.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/domain_types.h"

inline constexpr const char* kSettingsFile = "./SL323.ini";
inline constexpr const char* kLocalDbPasswordVariable = "HUX_LOCALDB_PASSWORD";
inline constexpr const char* kAccessDriverVariable = "HUX_ACCESS_DRIVER";
inline constexpr const char* kDefaultAccessDriver = "SQLite3";
inline constexpr const char* kStationConnectionsVariable = "HUX_STATION_CONNECTIONS";

struct SettingsValues {
    bool testData = false;   // [TESTDATA] SAVEDATA
    bool errorData = false;  // [ERRORDATA] SAVEDATA
    std::string sourceName;  // [DATABASE] SOURCENAME
    std::string preName;     // [DATABASE] PRENAME
    std::string user;        // [DATABASE] USER
    std::string password;    // [DATABASE] PASSWORD
    int type = 0;            // [DATABASE] TYPE

    DatabaseType databaseType() const { return DatabaseTypeOf(type); }
};

// Process-wide settings. Worker threads read them while the settings edit
// replaces them: every getter gives a consistent copy.
SettingsValues CurrentSettings();
void ReplaceSettings(const SettingsValues& values);
bool TestDataFlag();
bool ErrorDataFlag();
DatabaseType CurrentDatabaseType();
std::string OwnerPrefix();

// The keys of the settings file, in the order they are read and written.
struct SettingsFileKey {
    const char* section;
    const char* key;
    const char* defaultValue;
    bool numeric;  // a flag or the type, read as a decimal number
    bool secret;   // a password: its value is never shown
};
const std::vector<SettingsFileKey>& SettingsFileKeys();

// Reads the seven values from the file into the process-wide settings.
void ReadSettings(const std::string& file = kSettingsFile);
// Writes the seven values to the file (created with mode 0600).
void WriteSettings(const std::string& file = kSettingsFile);
// Back to the values before any read: flags false, texts empty, type 0.
void ResetSettings();

// The password of the host database and the local station databases, from
// the deployment (HUX_LOCALDB_PASSWORD; empty when unset). Never logged.
std::string LocalDbPassword();
// The ODBC driver that opens the Access files (the host database and the
// local station databases), from the deployment (HUX_ACCESS_DRIVER; SQLite3
// when unset or empty).
std::string AccessDriverName();
// The most station connections open at once, from the deployment
// (HUX_STATION_CONNECTIONS); none when unset or not a whole number from 1
// on (the station cache then chooses).
std::optional<size_t> StationConnectionsSetting();
