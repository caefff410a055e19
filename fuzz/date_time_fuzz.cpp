// Date-time values and texts from outside: a host date value (eight bytes
// of a double) has fields only inside the calendar, and then formats to a
// text that parses back to it; a date and time text that parses formats
// back to the same text.
#include <cstring>
#include <string>

#include "fuzz/fuzz_check.h"
#include "host/datetime.h"
#include "huxhost/date_time_text.h"

namespace {

using huxfuzz::Check;

constexpr size_t kTimeTextLength = 19;  // YYYY-MM-DD HH:MM:SS

void CheckValue(double oleDate)
{
    const CDateTime value(oleDate);
    CDateTime::Fields fields;
    const std::string text = value.Format(kDateTimeFormat);
    if (!value.GetFields(fields)) {
        Check(text.empty(), "a value without fields formats empty", text);
        return;
    }
    Check(fields.year >= 100 && fields.year <= 9999, "the year lies in the calendar", text);
    Check(text.size() == kTimeTextLength, "a time text has four-digit years", text);
    CDateTime parsed;
    Check(ParseDateTimeFields(std::string_view(text).substr(0, 10), std::string_view(text).substr(11), parsed).empty(),
          "a formatted time parses", text);
    Check(parsed == value, "a formatted time parses to the same time", text);
    AddSeconds(value, static_cast<long long>(fields.second) * 86400 * 365);
}

void CheckText(std::string_view text)
{
    const size_t blank = text.find(' ');
    if (blank == std::string_view::npos) return;
    CDateTime parsed;
    if (!ParseDateTimeFields(text.substr(0, blank), text.substr(blank + 1), parsed).empty()) return;
    Check(parsed.Format(kDateTimeFormat) == text, "a parsed time formats to its text", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size >= sizeof(double)) {
        double oleDate = 0.0;
        std::memcpy(&oleDate, data, sizeof oleDate);
        CheckValue(oleDate);
    }
    CheckText(huxfuzz::AsText(data, size));
    return 0;
}
