/*
 * Keeps one process-wide set of settings behind a shared mutex and moves it to and from the
 * profile file by way of a single table of rows. Reading fills a private copy row by row and then
 * publishes it whole; writing works from one snapshot, so the mutex is not held during file
 * access. The getters return copies, never references into the guarded object. The last three
 * functions bypass all this and ask the environment on each call.
 */
#include "core/settings.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "base/mutex.h"
#include "core/decimal_text.h"
#include "core/profile_file.h"

namespace {

// The profile reader's buffer: values of 100 characters or more are cut.
constexpr size_t kReadBufferSize = 100;

// One row of the settings file. Exactly one of the three members is set.
struct SettingRow {
    const char* section;
    const char* key;
    const char* defaultValue;
    // Pointers to members rather than to variables, so the same row works on whichever
    // SettingsValues object it is given, such as the unpublished copy in ReadSettings.
    bool SettingsValues::*flag = nullptr;
    std::string SettingsValues::*text = nullptr;
    int SettingsValues::*integer = nullptr;
};

// In the order in which the settings are read and written.
const SettingRow kSettingRows[] = {
    {"TESTDATA", "SAVEDATA", "1", &SettingsValues::testData, nullptr, nullptr},
    {"ERRORDATA", "SAVEDATA", "1", &SettingsValues::errorData, nullptr, nullptr},
    {"DATABASE", "SOURCENAME", "SL323", nullptr, &SettingsValues::sourceName, nullptr},
    {"DATABASE", "PRENAME", "WDS", nullptr, &SettingsValues::preName, nullptr},
    {"DATABASE", "USER", "", nullptr, &SettingsValues::user, nullptr},
    {"DATABASE", "PASSWORD", "", nullptr, &SettingsValues::password, nullptr},
    {"DATABASE", "TYPE", "1", nullptr, nullptr, &SettingsValues::type},
};

constexpr const char* kNumberFormat = "%d";

SharedMutex g_settingsMutex;
SettingsValues g_settings GUARDED_BY(g_settingsMutex);

void TakeValue(const SettingRow& row, const std::string& text, SettingsValues& values)
{
    // Any nonzero number sets the flag, but ValueText writes it back as 1: a file value of 5
    // becomes 1 after a read and a write.
    if (row.flag) values.*row.flag = DecimalTextValue(text) != 0;
    if (row.text) values.*row.text = text;
    if (row.integer) values.*row.integer = DecimalTextValue(text);
}

std::string Number(int value)
{
    // Room for the longest 32-bit value: -2147483648 takes 11 characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, kNumberFormat, value);
    return text;
}

std::string ValueText(const SettingRow& row, const SettingsValues& values)
{
    if (row.flag) return Number(values.*row.flag ? 1 : 0);
    if (row.text) return values.*row.text;
    return Number(values.*row.integer);
}

}  // namespace

// Built once from the row table, on first use. A row without a text member counts as numeric, and
// the secret one is found by its member, not by its key name.
const std::vector<SettingsFileKey>& SettingsFileKeys()
{
    static const std::vector<SettingsFileKey> keys = [] {
        std::vector<SettingsFileKey> rows;
        for (const SettingRow& row : kSettingRows)
            rows.push_back(
                {row.section, row.key, row.defaultValue, row.text == nullptr, row.text == &SettingsValues::password});
        return rows;
    }();
    return keys;
}

SettingsValues CurrentSettings()
{
    // The returned copy is complete before the lock is released, so its values all belong to the
    // same state.
    SharedLockGuard lock(g_settingsMutex);
    return g_settings;
}

void ReplaceSettings(const SettingsValues& values)
{
    LockGuard lock(g_settingsMutex);
    g_settings = values;
}

bool TestDataFlag()
{
    SharedLockGuard lock(g_settingsMutex);
    return g_settings.testData;
}

bool ErrorDataFlag()
{
    SharedLockGuard lock(g_settingsMutex);
    return g_settings.errorData;
}

DatabaseType CurrentDatabaseType()
{
    SharedLockGuard lock(g_settingsMutex);
    return g_settings.databaseType();
}

std::string OwnerPrefix()
{
    SharedLockGuard lock(g_settingsMutex);
    return g_settings.preName;
}

// An empty read (a key without value, or absent with an empty default)
// keeps the value from before.
void ReadSettings(const std::string& file)
{
    SettingsValues values = CurrentSettings();
    for (const SettingRow& row : kSettingRows) {
        const std::string text = ReadProfileString(file, row.section, row.key, row.defaultValue, kReadBufferSize);
        if (!text.empty()) TakeValue(row, text, values);
    }
    ReplaceSettings(values);
}

// A file that cannot be written is not reported; the values in memory stay.
void WriteSettings(const std::string& file)
{
    const SettingsValues values = CurrentSettings();
    for (const SettingRow& row : kSettingRows) WriteProfileString(file, row.section, row.key, ValueText(row, values));
}

// Does not apply the row table's defaults: the type becomes 0 here, while reading a file without
// TYPE gives 1.
void ResetSettings()
{
    ReplaceSettings(SettingsValues{});
}

std::string LocalDbPassword()
{
    const char* value = std::getenv(kLocalDbPasswordVariable);
    return value ? value : "";
}

std::string AccessDriverName()
{
    const char* value = std::getenv(kAccessDriverVariable);
    // A variable that is set but empty counts as unset.
    return value && *value ? value : kDefaultAccessDriver;
}

std::optional<size_t> StationConnectionsSetting()
{
    const char* value = std::getenv(kStationConnectionsVariable);
    if (!value) return std::nullopt;
    const std::string_view text(value);
    size_t bound = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), bound);
    // The whole text must be digits: "8" gives 8, while "8x" stops early, "-1" and an empty text
    // do not parse, and a number too large for size_t reports an error. "0" parses but is refused
    // as a bound.
    if (error != std::errc() || end != text.data() + text.size() || bound == 0) return std::nullopt;
    return bound;
}
