// Station keys from the mapping table or the host: the encoded key and the
// station's file and data source name stay inside [A-Za-z0-9_%-] (and '~'
// for a shortened or marked name), within ODBC's 32 characters, and the
// encoding decodes to the key, so no two keys share a file; and the data
// source names of two keys that differ only in case differ without regard
// to case, as the driver manager compares them.
#include <sqlext.h>

#include <string>

#include "core/station_keys.h"
#include "fuzz/fuzz_check.h"
#include "localcache/station_key_encoding.h"

namespace {

using huxfuzz::Check;

bool Plain(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Folded(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::string CaseFlipped(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        else if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

bool HasLowerCase(const std::string& text)
{
    for (const char c : text) {
        if (c >= 'a' && c <= 'z') return true;
    }
    return false;
}

constexpr const char* kNameCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-%~";

void CheckDataSourceName(const std::string& key, const std::string& databaseName)
{
    const std::string name = StationDataSourceName(key);
    Check(name.size() <= SQL_MAX_DSN_LENGTH, "a data source name fits ODBC's limit", name);
    Check(name.rfind("SL_", 0) == 0, "a data source name starts with SL_", name);
    Check(name.find_first_not_of(kNameCharacters) == std::string::npos, "a data source name is plain", name);
    Check(HasLowerCase(key) || name == databaseName, "a key without lower case names its file's data source", name);
    for (const std::string& other : {CaseFlipped(key), Folded(key)}) {
        if (other == key) continue;
        Check(Folded(StationDataSourceName(other)) != Folded(name),
              "keys that differ in case have data sources that differ without regard to case", key);
    }
}

// The key back from its encoding; a malformed encoding breaks the property.
std::string Decoded(const std::string& encoded)
{
    std::string key;
    for (size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '%') {
            Check(Plain(encoded[i]), "an encoded key holds only plain characters and escapes", encoded);
            key += encoded[i];
            continue;
        }
        Check(i + 2 < encoded.size(), "an escape has two digits", encoded);
        const int high = HexValue(encoded[i + 1]);
        const int low = HexValue(encoded[i + 2]);
        Check(high >= 0 && low >= 0, "an escape has two hex digits", encoded);
        const char byte = static_cast<char>(high * 16 + low);
        Check(!Plain(byte), "only what is not plain is escaped", encoded);
        key += byte;
        i += 2;
    }
    return key;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string key(huxfuzz::AsText(data, size));
    const std::string encoded = EncodeStationKey(key);
    Check(Decoded(encoded) == key, "the encoding decodes to the key", key);

    const std::string name = StationDatabaseName(key);
    Check(name.size() <= SQL_MAX_DSN_LENGTH, "a data source name fits ODBC's limit", name);
    Check(name.rfind("SL_", 0) == 0, "a station database name starts with SL_", name);
    Check(name.find_first_not_of(kNameCharacters) == std::string::npos, "a station database name is a safe file name",
          name);
    Check(name == "SL_" + encoded || name.find('~') != std::string::npos, "a long name is marked shortened", name);
    Check(StationDatabaseName(key) == name, "the name is the same every time", name);
    CheckDataSourceName(key, name);
    RtuIdOfStationKey(key);
    return 0;
}
