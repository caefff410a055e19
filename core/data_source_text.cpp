#include "core/data_source_text.h"

#include <strings.h>

#include "core/profile_file.h"
#include "odbc/configuration.h"

namespace {

constexpr const char* kDriverKey = "Driver";
// Says what the entry is for, nothing the driver reads.
constexpr const char* kDescriptionKey = "Description";
// unixODBC also takes a line that begins so for a comment.
constexpr char kCommentMark = '#';
constexpr const char* kUncarriable = ";{}";
constexpr const char* kUnnamable = "[]=;";

bool SameName(const std::string& a, const std::string& b)
{
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// The SQLite driver takes a braced value as it stands, braces and all: a
// value that would need braces is not carried, and its entry is connected
// to by name.
bool Carriable(const std::string& value)
{
    return value.find_first_of(kUncarriable) == std::string::npos;
}

std::optional<std::string> TextOf(const ProfileSectionKeys& keys)
{
    std::string driver;
    std::string rest;
    for (const auto& [key, value] : keys) {
        if (key.front() == kCommentMark) continue;
        if (!Carriable(key) || !Carriable(value)) return std::nullopt;
        if (SameName(key, kDriverKey))
            driver = value;
        else if (!SameName(key, kDescriptionKey) && !value.empty())
            rest += key + "=" + value + ";";
    }
    if (driver.empty()) return std::nullopt;
    return "DRIVER={" + driver + "};" + rest;
}

}  // namespace

std::optional<std::string> DataSourceConnectionText(const std::string& name)
{
    if (name.empty() || name.find_first_of(kUnnamable) != std::string::npos) return std::nullopt;
    const odbc::ConfigurationFiles files = odbc::CurrentConfigurationFiles();
    for (const std::string& list : {files.userDataSources, files.systemDataSources}) {
        if (const std::optional<ProfileSectionKeys> keys = ReadProfileSection(list, name)) return TextOf(*keys);
    }
    return std::nullopt;
}
