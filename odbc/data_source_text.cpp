#include "odbc/data_source_text.h"

#include <strings.h>

#include <fstream>
#include <utility>
#include <vector>

#include "odbc/configuration.h"

namespace odbc {
namespace {

using Keys = std::vector<std::pair<std::string, std::string>>;

constexpr const char* kDriverKey = "Driver";
// Says what the entry is for, nothing the driver reads.
constexpr const char* kDescriptionKey = "Description";
constexpr const char* kBlanks = " \t\r";
constexpr const char* kUncarriable = ";{}";

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool SameName(const std::string& a, const std::string& b)
{
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

bool IsComment(const std::string& line)
{
    return line.empty() || line[0] == '#' || line[0] == ';';
}

// The keys of the section `name` in the list, the first of each name kept
// (as the driver manager's look-up finds the first); nothing when the list
// lacks the section.
std::optional<Keys> SectionKeys(const std::string& list, const std::string& name)
{
    std::ifstream file(list);
    if (!file) return std::nullopt;
    std::optional<Keys> keys;
    bool inSection = false;
    std::string line;
    while (std::getline(file, line)) {
        line = Trimmed(line);
        if (IsComment(line)) continue;
        if (line[0] == '[') {
            if (keys) break;
            const size_t end = line.find(']');
            inSection = end != std::string::npos && SameName(Trimmed(line.substr(1, end - 1)), name);
            if (inSection) keys.emplace();
            continue;
        }
        if (!inSection) continue;
        const size_t equals = line.find('=');
        const std::string key = Trimmed(line.substr(0, equals));
        if (key.empty()) continue;
        const std::string value = equals == std::string::npos ? std::string() : Trimmed(line.substr(equals + 1));
        bool seen = false;
        for (const auto& [known, ignored] : *keys) seen = seen || SameName(known, key);
        if (!seen) keys->emplace_back(key, value);
    }
    return keys;
}

// The SQLite driver takes a braced value as it stands, braces and all: a
// value that would need braces is not carried, and its entry is connected
// to by name.
bool Carriable(const std::string& value)
{
    return value.find_first_of(kUncarriable) == std::string::npos;
}

std::optional<std::string> TextOf(const Keys& keys)
{
    std::string driver;
    std::string rest;
    for (const auto& [key, value] : keys) {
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
    if (name.empty() || name.find_first_of("[]=;") != std::string::npos) return std::nullopt;
    const ConfigurationFiles files = CurrentConfigurationFiles();
    for (const std::string& list : {files.userDataSources, files.systemDataSources}) {
        const std::optional<Keys> keys = SectionKeys(list, name);
        if (keys) return TextOf(*keys);
    }
    return std::nullopt;
}

}  // namespace odbc
