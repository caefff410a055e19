#include "sl323/ext_db_rollback_level.h"

#include <algorithm>
#include <cctype>

#include "odbc/configuration.h"

namespace {

constexpr char kLevelSeparator = '-';
constexpr char kStatementLevel = '2';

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

std::string ProtocolOfSource(const std::string& sourceName)
{
    if (sourceName.find('=') != std::string::npos) return ConnectionStringValue(sourceName, kProtocolKey);
    return odbc::DataSourceValue(sourceName, kProtocolKey);
}

bool RefusedStatementEndsTransaction(const std::string& protocol)
{
    const size_t separator = protocol.rfind(kLevelSeparator);
    if (separator == std::string::npos || separator + 1 >= protocol.size()) return false;
    return protocol[separator + 1] != kStatementLevel;
}
