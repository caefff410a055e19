#include "core/decimal_text.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cstdlib>

int DecimalTextValue(const std::string& text)
{
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// from_chars reads no leading blanks and no plus sign, and never looks at
// the locale.
double DecimalTextNumber(const std::string& text)
{
    size_t first = 0;
    while (first < text.size() && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
    if (first < text.size() && text[first] == '+') ++first;
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data() + first, text.data() + text.size(), value);
    return error == std::errc() ? value : 0.0;
}
