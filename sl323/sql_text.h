// Building statement texts from the fixed statement forms.
#pragma once

#include <string>

#include "host/datetime.h"

// Layout of every time inside the {ts '...'} escape.
inline constexpr const char* kTimeTextFormat = "%Y-%m-%d %H:%M:%S";

std::string TimeText(const CDateTime& time);

// printf-style formatting into a text of any length.
std::string FormatSql(const char* form, ...) __attribute__((format(printf, 1, 2)));

// A text as it goes between the single quotes of a form's '%s': every single
// quote doubled, so that the value cannot end the literal.
std::string SqlLiteralBody(const std::string& value);
