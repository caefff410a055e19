/*
 * Builds the INI text section by section from a SettingsFile and writes it out, with the
 * database's own names filled in by SettingsFileFor.
 */
#include "tests/support/settings_file.h"

#include "tests/support/files.h"

namespace huxtest {
namespace {

constexpr const char* kSettingsFileName = "SL323.ini";

// Unset and false differ: unset adds no section, false adds one with SAVEDATA=0.
std::string SaveDataSection(const char* section, const std::optional<bool>& save)
{
    return save ? std::string("[") + section + "]\nSAVEDATA=" + (*save ? "1" : "0") + "\n" : "";
}

}  // namespace

SettingsFile SettingsFileFor(const Sl323Database& database, int type)
{
    SettingsFile settings;
    settings.sourceName = database.dataSource();
    settings.preName = database.OwnerPrefix();
    // Sets the optional on every engine, so the USER and PASSWORD lines appear even for an empty
    // name.
    settings.user = database.User();
    settings.type = type;
    return settings;
}

std::string SettingsFileText(const SettingsFile& settings)
{
    std::string text = SaveDataSection("TESTDATA", settings.testData);
    text += SaveDataSection("ERRORDATA", settings.errorData);
    text += "[DATABASE]\nSOURCENAME=" + settings.sourceName + "\nPRENAME=" + settings.preName + "\n";
    if (settings.user) text += "USER=" + *settings.user + "\nPASSWORD=\n";
    // Belongs to [DATABASE], so it must come before the [CATCHUP] header.
    text += "TYPE=" + std::to_string(settings.type) + "\n";
    if (settings.catchUp) text += "[CATCHUP]\nENABLE=" + std::to_string(*settings.catchUp) + "\n";
    return text;
}

void WriteSettingsFile(const SettingsFile& settings)
{
    WriteFile(kSettingsFileName, SettingsFileText(settings));
}

}  // namespace huxtest
