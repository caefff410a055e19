#include "core/data_source_text.h"

#include <strings.h>

#include <algorithm>
#include <cctype>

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

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// "KEY=value" of a connection string, the key without regard to case.
std::string ConnectionStringValue(const std::string& text, const std::string& key)
{
    const std::string upper = Upper(text);
    const std::string wanted = Upper(key) + "=";
    for (size_t at = 0; at < upper.size();) {
        const size_t end = upper.find(';', at);
        const std::string pair = upper.substr(at, end == std::string::npos ? std::string::npos : end - at);
        const size_t start = pair.find_first_not_of(' ');
        if (start != std::string::npos && pair.compare(start, wanted.size(), wanted) == 0) {
            const size_t value = at + start + wanted.size();
            return text.substr(value, end == std::string::npos ? std::string::npos : end - value);
        }
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return {};
}

}  // namespace

std::string SourceKeyValue(const std::string& source, const std::string& key)
{
    if (source.find('=') != std::string::npos) return ConnectionStringValue(source, key);
    return odbc::DataSourceValue(source, key);
}

std::optional<std::string> DataSourceConnectionText(const std::string& name)
{
    if (name.empty() || name.find_first_of(kUnnamable) != std::string::npos) return std::nullopt;
    const odbc::ConfigurationFiles files = odbc::CurrentConfigurationFiles();
    for (const std::string& list : {files.userDataSources, files.systemDataSources}) {
        if (const std::optional<ProfileSectionKeys> keys = ReadProfileSection(list, name)) return TextOf(*keys);
    }
    return std::nullopt;
}
