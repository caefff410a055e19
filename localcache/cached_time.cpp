/*
 * Cuts a time text from left to right: each TakeField call consumes one field and its separator
 * from the shared view, so the calls must run in the order of the text, and what is left over is
 * the seconds.
 */
#include "localcache/cached_time.h"

#include <string_view>

#include "core/decimal_text.h"

namespace {

// The text before the separator, which must be there and not first; the
// rest follows it.
bool TakeField(std::string_view& rest, char separator, int& field)
{
    const size_t at = rest.find(separator);
    // A separator at position 0 means an empty field, so a text starting with '-' gives no time.
    if (at == std::string_view::npos || at == 0) return false;
    field = DecimalTextValue(std::string(rest.substr(0, at)));
    rest.remove_prefix(at + 1);
    return true;
}

}  // namespace

std::optional<CDateTime> ParseDateTime(const std::string& text)
{
    std::string_view rest = text;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    if (!TakeField(rest, '-', year) || !TakeField(rest, '-', month) || !TakeField(rest, ' ', day) ||
        !TakeField(rest, ':', hour) || !TakeField(rest, ':', minute))
        return std::nullopt;
    const int second = DecimalTextValue(std::string(rest));
    CDateTime time;
    if (!time.SetDateTime(year, month, day, hour, minute, second)) return std::nullopt;
    return time;
}
