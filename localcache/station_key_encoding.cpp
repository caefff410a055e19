#include "localcache/station_key_encoding.h"

#include <sqlext.h>

#include <cstdint>

namespace {

constexpr const char* kStationDatabasePrefix = "SL_";
constexpr const char kHexDigits[] = "0123456789ABCDEF";
// The driver manager refuses a longer data source name at connect.
constexpr size_t kMaxNameLength = SQL_MAX_DSN_LENGTH;
// A shortened name: the beginning of the encoded key, this mark (never
// produced by the encoding, so no plain name can equal a shortened one) and
// the key's hash in 16 hex digits.
constexpr char kShortenedMark = '~';
constexpr size_t kHashDigits = 16;

bool KeptAsIs(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// FNV-1a, 64 bits: stable across builds and runs, as the names it gives
// stay on disk and in odbc.ini.
uint64_t KeyHash(const std::string& key)
{
    uint64_t hash = 14695981039346656037ULL;
    for (const char c : key) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

std::string HexDigits(uint64_t value)
{
    std::string digits(kHashDigits, '0');
    for (size_t i = kHashDigits; i-- > 0; value >>= 4) digits[i] = kHexDigits[value & 0x0F];
    return digits;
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
    const std::string name = kStationDatabasePrefix + EncodeStationKey(key);
    if (name.size() <= kMaxNameLength) return name;
    const size_t kept = kMaxNameLength - 1 - kHashDigits;
    return name.substr(0, kept) + kShortenedMark + HexDigits(KeyHash(key));
}
