// Texts to numbers the way the C library's standard decimal conversions read
// them, whatever the process locale: leading blanks and a sign allowed, the
// longest number prefix read, no digits give 0.
#pragma once

#include <string>

// As strtol: stops at the first non-digit. Values beyond the int range give
// the nearest int.
int DecimalTextValue(const std::string& text);
// As strtod in the "C" locale: a decimal point, never a comma.
double DecimalTextNumber(const std::string& text);
