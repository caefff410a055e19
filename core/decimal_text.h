// Text to integer the way the C library's standard decimal conversion reads
// it: leading blanks and a sign allowed, stops at the first non-digit, no
// digits give 0. Values beyond the int range give the nearest int.
#pragma once

#include <string>

int DecimalTextValue(const std::string& text);
