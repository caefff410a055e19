// Control bytes (below 0x20, and 0x7f) in texts from outside: a station code
// that holds one names another station's rows and file once it is cut at a
// NUL, and one written raw into a log can drive the terminal that shows it.
#pragma once

#include <string>
#include <string_view>

bool HoldsControlByte(std::string_view text);

enum class Tabs { escaped, kept };

// Each control byte as \xNN (two lower-case hex digits), the rest as it is;
// tabs kept where asked (statement texts hold them, harmlessly).
std::string EscapeControlBytes(std::string_view text, Tabs tabs = Tabs::escaped);
