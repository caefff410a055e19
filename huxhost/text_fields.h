// Blank-separated fields of one input line, and the strict conversions of a
// field to a number: the whole field must be the number, or it is refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Blanks are spaces and tabs.
std::string_view TrimBlanks(std::string_view text);

class FieldReader {
public:
    explicit FieldReader(std::string_view text) : m_rest(TrimBlanks(text)) {}

    // The next field, or nothing at the end of the line.
    std::optional<std::string_view> Next();
    // What is left of the line, blanks around it removed (a name that may
    // itself contain blanks).
    std::string_view Rest() const { return m_rest; }
    // Number of fields left.
    int Remaining() const;

private:
    std::string_view m_rest;
};

std::optional<int32_t> ParseInt32(std::string_view field);
// A finite single-precision number in decimal notation ("12.5", "-0.25",
// "3"); no infinity, no NaN, nothing out of float range.
std::optional<float> ParseFiniteFloat(std::string_view field);
// A finite, non-negative number of any precision.
std::optional<double> ParseNonNegativeDouble(std::string_view field);

bool IsValidUtf8(std::string_view text);

// The field quoted for a message: 'abc'.
std::string Quoted(std::string_view field);
