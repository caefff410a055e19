#include "sl323/sql_text.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Longer than nearly every statement of the plug-in, so that one formatting
// pass serves; a longer text costs a second pass, never a cut.
constexpr size_t kUsualStatementLength = 240;

}  // namespace

std::string TimeText(const CDateTime& time)
{
    return time.Format(kTimeTextFormat);
}

std::string FormatSql(const char* form, ...)
{
    va_list args;
    va_start(args, form);
    va_list again;
    va_copy(again, args);
    // One pass for the usual statement; only a longer one is formatted again
    // at its measured length.
    std::string text(kUsualStatementLength, '\0');
    const int length = std::vsnprintf(text.data(), text.size() + 1, form, args);
    va_end(args);
    if (length < 0) {
        text.clear();
    } else if (static_cast<size_t>(length) <= kUsualStatementLength) {
        text.resize(static_cast<size_t>(length));
    } else {
        text.resize(static_cast<size_t>(length));
        std::vsnprintf(text.data(), text.size() + 1, form, again);
    }
    va_end(again);
    return text;
}

std::string SqlLiteralBody(const std::string& value)
{
    std::string body;
    body.reserve(value.size());
    for (const char c : value) {
        body += c;
        if (c == '\'') body += '\'';
    }
    return body;
}
