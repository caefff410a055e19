#include "sl323/sql_text.h"

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <locale.h>

namespace {

// Numbers in statements always take a decimal point, whatever locale the host
// (or Qt inside it) has set for the process.
locale_t ClassicLocale()
{
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return classic;
}

class ScopedClassicLocale {
public:
    ScopedClassicLocale() : m_previous(uselocale(ClassicLocale())) {}
    ~ScopedClassicLocale() { uselocale(m_previous); }
    ScopedClassicLocale(const ScopedClassicLocale&) = delete;
    ScopedClassicLocale& operator=(const ScopedClassicLocale&) = delete;

private:
    locale_t m_previous;
};

}  // namespace

std::string TimeText(const CDateTime& time)
{
    return time.Format(kTimeTextFormat);
}

std::string FormatSql(const char* form, ...)
{
    ScopedClassicLocale classic;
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
