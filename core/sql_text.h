// Building statement texts from the fixed statement forms.
#pragma once

#include <string>

#include "host/datetime.h"

// Layout of every time inside the {ts '...'} escape.
inline constexpr const char* kTimeTextFormat = "%Y-%m-%d %H:%M:%S";

std::string TimeText(const CDateTime& time);

// printf-style formatting into a text of any length.
std::string FormatSql(const char* form, ...) __attribute__((format(printf, 1, 2)));

// A statement form in its two spellings: with the owner prefix ("%s." before
// the table name, the prefix being the first argument) and without.
struct StatementForm {
    const char* owner;
    const char* plain;
};

// Formats the owner spelling when the prefix is not empty, the plain one
// otherwise. The prefix is spliced as is: it is part of the table name. Texts
// go in as const char* (station codes through odbc::SqlLiteralBody first).
template <typename... Args>
std::string FormatForOwner(const std::string& ownerPrefix, const StatementForm& form, Args... args)
{
    if (ownerPrefix.empty()) return FormatSql(form.plain, args...);
    return FormatSql(form.owner, ownerPrefix.c_str(), args...);
}
