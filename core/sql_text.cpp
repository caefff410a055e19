#include "core/sql_text.h"

#include <locale.h>

#include <cstdarg>
#include <cstdio>

namespace {

// Longer than nearly every statement of the plug-in, so that one formatting
// pass serves; a longer text costs a second pass, never a cut.
constexpr size_t kUsualStatementLength = 240;

// Numbers go into statements in SQL's notation whatever locale the host
// process has chosen (a Qt application takes the user's): with a decimal
// comma, 12.3 would become two values. Formatting switches this thread to
// the "C" locale and back.
locale_t ClassicLocale()
{
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return classic;
}

class ClassicNumbers {
public:
    ClassicNumbers() : m_previous(uselocale(ClassicLocale())) {}
    ~ClassicNumbers() { uselocale(m_previous); }
    ClassicNumbers(const ClassicNumbers&) = delete;
    ClassicNumbers& operator=(const ClassicNumbers&) = delete;

private:
    locale_t m_previous;
};

}  // namespace

// A sample's time goes into four statements in a row (the station cache's
// probe and write, then the external ones), and the two samples of a
// station's step share it: each thread keeps the text of its last time.
std::string TimeText(const CDateTime& time)
{
    thread_local CDateTime lastTime;
    thread_local std::string lastText;
    const bool same =
        !lastText.empty() && lastTime.GetOleDate() == time.GetOleDate() && lastTime.GetStatus() == time.GetStatus();
    if (!same) {
        lastText = time.Format(kTimeTextFormat);
        lastTime = time;
    }
    return lastText;
}

std::string FormatSql(const char* form, ...)
{
    const ClassicNumbers classicNumbers;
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
