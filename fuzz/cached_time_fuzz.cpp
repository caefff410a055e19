// Cached times as a station database gives them back (a file that another
// program may have written): a text parses only to a time of the calendar,
// whose own text parses back to the same time.
#include <optional>
#include <string>

#include "core/sql_text.h"
#include "fuzz/fuzz_check.h"
#include "localcache/cached_time.h"

namespace {

using huxfuzz::Check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(huxfuzz::AsText(data, size));
    const std::optional<CDateTime> parsed = ParseDateTime(text);
    if (!parsed) return 0;
    Check(parsed->IsValid(), "a parsed time is valid", text);
    const std::string formatted = TimeText(*parsed);
    Check(formatted.size() == 19, "a parsed time formats with a four-digit year", text);
    const std::optional<CDateTime> again = ParseDateTime(formatted);
    Check(again && *again == *parsed, "a parsed time's text parses back to it", text + " / " + formatted);
    return 0;
}
