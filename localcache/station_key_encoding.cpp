#include "localcache/station_key_encoding.h"

#include <sqlext.h>

#include <cstdint>

namespace {

constexpr const char* kStationDatabasePrefix = "SL_";
constexpr const char kHexDigits[] = "0123456789ABCDEF";
// The driver manager refuses a longer data source name at connect.
constexpr size_t kMaxNameLength = SQL_MAX_DSN_LENGTH;
// Never produced by the encoding, so no plain name equals a marked one. A
// shortened name is the beginning of the encoded key, this mark and the
// key's hash in 16 hex digits; a data source name may carry it before its
// mark of lower-case letters.
constexpr char kMark = '~';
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

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsLowerCase(char c)
{
    return c >= 'a' && c <= 'z';
}

// Empty for a key without lower-case letters.
std::string LowerCaseMark(const std::string& key)
{
    std::string mark;
    unsigned nibble = 0;
    int letters = 0;
    bool lowerCase = false;
    for (const char c : key) {
        if (!IsLetter(c)) continue;
        if (IsLowerCase(c)) {
            nibble |= 1u << (letters % 4);
            lowerCase = true;
        }
        if (++letters % 4 == 0) {
            mark += kHexDigits[nibble];
            nibble = 0;
        }
    }
    if (letters % 4 != 0) mark += kHexDigits[nibble];
    return lowerCase ? mark : std::string();
}

std::string HexDigits(uint64_t value)
{
    std::string digits(kHashDigits, '0');
    for (size_t i = kHashDigits; i-- > 0; value >>= 4) digits[i] = kHexDigits[value & 0x0F];
    return digits;
}

// The hash is of the key itself, so that keys whose names share a long
// beginning, or differ only in case, keep names of their own.
std::string WithinNameLength(const std::string& name, const std::string& key)
{
    if (name.size() <= kMaxNameLength) return name;
    const size_t kept = kMaxNameLength - 1 - kHashDigits;
    return name.substr(0, kept) + kMark + HexDigits(KeyHash(key));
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
    return WithinNameLength(kStationDatabasePrefix + EncodeStationKey(key), key);
}

// The encoding keeps letters as they are and writes escapes in upper case:
// folded to one case, two names are equal only for keys that fold to the
// same key, and the mark of lower-case letters then tells them apart. A
// marked name whose '~' stands where a shortened name has it holds at most
// twelve letters, so it is far shorter than a shortened one.
std::string StationDataSourceName(const std::string& key)
{
    const std::string mark = LowerCaseMark(key);
    std::string name = kStationDatabasePrefix + EncodeStationKey(key);
    if (!mark.empty()) name += kMark + mark;
    return WithinNameLength(name, key);
}
