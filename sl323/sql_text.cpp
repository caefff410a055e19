#include "sl323/sql_text.h"

#include <cstdarg>
#include <cstdio>

std::string TimeText(const CDateTime& time)
{
    return time.Format(kTimeTextFormat);
}

std::string FormatSql(const char* form, ...)
{
    va_list args;
    va_start(args, form);
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, form, measure);
    va_end(measure);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<size_t>(length));
        std::vsnprintf(text.data(), text.size() + 1, form, args);
    }
    va_end(args);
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
