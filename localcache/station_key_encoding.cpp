#include "localcache/station_key_encoding.h"

namespace {

constexpr const char* kStationDatabasePrefix = "SL_";
constexpr const char kHexDigits[] = "0123456789ABCDEF";

bool KeptAsIs(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

}  // namespace

std::string EncodeStationKey(const std::string& key)
{
    std::string encoded;
    encoded.reserve(key.size());
    for (const char c : key) {
        const auto byte = static_cast<unsigned char>(c);
        if (KeptAsIs(byte)) {
            encoded += c;
            continue;
        }
        encoded += '%';
        encoded += kHexDigits[byte >> 4];
        encoded += kHexDigits[byte & 0x0F];
    }
    return encoded;
}

std::string StationDatabaseName(const std::string& key)
{
    return kStationDatabasePrefix + EncodeStationKey(key);
}
