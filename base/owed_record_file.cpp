/*
 * Turns owed station-days into text lines and back. Encoding keeps the separator and line ends out
 * of the key, so a line splits at its first tab and the file at its line feeds. ReadOwedRecord
 * parses line by line and sorts each non-blank line into parsed or unread, while
 * ReadOwedRecordFile keeps only the parsed ones.
 */
#include "base/owed_record_file.h"

#include <cstdio>
#include <fstream>
#include <set>
#include <string_view>

#include "base/hex_byte.h"

namespace {

constexpr const char* kDayFormat = "%04d-%02d-%02d";
constexpr int kFirstYear = 100;
constexpr int kLastYear = 9999;
constexpr const char* kDayScan = "%4d-%2d-%2d%n";
constexpr char kSeparator = '\t';
constexpr const char* kEncodedBytes = "%\t\r\n";
constexpr const char* kHexDigits = kUpperHexDigits;

std::string EncodeKey(const std::string& key)
{
    std::string encoded;
    for (const char c : key) {
        // The percent sign is encoded as well, or a key that holds "%09" itself would come back as
        // a tab.
        if (std::string_view(kEncodedBytes).find(c) == std::string_view::npos) {
            encoded += c;
            continue;
        }
        encoded += '%';
        AppendHexByte(encoded, static_cast<unsigned char>(c), kHexDigits);
    }
    return encoded;
}

int HexValue(char c)
{
    // Only upper-case digits are found, as EncodeKey writes them; "%0d" is refused.
    const char* found = std::char_traits<char>::find(kHexDigits, 16, c);
    return found ? static_cast<int>(found - kHexDigits) : -1;
}

std::optional<std::string> DecodeKey(const std::string& encoded)
{
    std::string key;
    for (size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '%') {
            key += encoded[i];
            continue;
        }
        // Both digits must lie within the text: "%0" at the end is refused, while "%09" just fits.
        if (i + 2 >= encoded.size()) return std::nullopt;
        const int high = HexValue(encoded[i + 1]);
        const int low = HexValue(encoded[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        key += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return key;
}

bool LeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // February is the only month that varies: 29 days in 2000 and 2012, 28 in 1900.
    return month == 2 && LeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

bool CalendarDay::Valid() const
{
    // The month is checked before DaysInMonth uses it as an index into its table.
    return year >= kFirstYear && year <= kLastYear && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month);
}

std::string CalendarDayText(const CalendarDay& day)
{
    char text[16];
    std::snprintf(text, sizeof text, kDayFormat, day.year, day.month, day.day);
    return text;
}

std::string FormatOwedRecordLine(const OwedRecordLine& line)
{
    return CalendarDayText(line.day) + kSeparator + EncodeKey(line.stationKey);
}

std::optional<OwedRecordLine> ParseOwedRecordLine(const std::string& text)
{
    int year = 0, month = 0, day = 0, used = 0;
    // The %n stores how many characters were read but is not counted in the result, so a full
    // match gives 3.
    if (std::sscanf(text.c_str(), kDayScan, &year, &month, &day, &used) != 3) return std::nullopt;
    // For "2010-06-10", a tab and a key, used is 10 and must point at the tab. A day with nothing
    // after it is refused; an empty key after the tab is accepted.
    if (static_cast<size_t>(used) >= text.size() || text[used] != kSeparator) return std::nullopt;
    OwedRecordLine line;
    line.day = {year, month, day};
    if (!line.day.Valid()) return std::nullopt;
    std::optional<std::string> key = DecodeKey(text.substr(used + 1));
    if (!key) return std::nullopt;
    line.stationKey = std::move(*key);
    return line;
}

OwedRecordContent ReadOwedRecord(const std::string& path)
{
    OwedRecordContent content;
    std::ifstream file(path, std::ios::binary);
    std::string text;
    // Blank lines are counted too, so the numbers match those an editor shows. A file that does
    // not open ends the loop at once, with both lists empty.
    for (size_t number = 1; std::getline(file, text); ++number) {
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text.find_first_not_of(" \t") == std::string::npos) continue;
        if (std::optional<OwedRecordLine> line = ParseOwedRecordLine(text))
            content.lines.push_back(std::move(*line));
        else
            content.unread.push_back({number, std::move(text)});
    }
    return content;
}

std::vector<OwedRecordLine> ReadOwedRecordFile(const std::string& path)
{
    return ReadOwedRecord(path).lines;
}

size_t OwedStationCount(const std::vector<OwedRecordLine>& lines)
{
    // The set counts a station once however many days it is owed.
    std::set<std::string> stations;
    for (const OwedRecordLine& line : lines) stations.insert(line.stationKey);
    return stations.size();
}
