/*
 * Splits a line into fields, converts fields to numbers and checks text for valid UTF-8. A
 * FieldReader shortens its view of the line with each field taken, and the parsers share one
 * conversion that reports a refusal as an empty optional. The fields are views into the caller's
 * text, which must outlive them.
 */
#include "huxhost/text_fields.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

template <typename Number>
std::optional<Number> ParseWhole(std::string_view field)
{
    Number value{};
    const char* end = field.data() + field.size();
    const auto [stop, error] = std::from_chars(field.data(), end, value);
    // Parsing must stop exactly at the end: "12x" and, for an integer, "12.5" are refused, as are
    // a leading plus sign and a number out of range.
    if (field.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// Length of the UTF-8 sequence that a lead byte opens, 0 when it opens none.
int SequenceLength(unsigned char lead)
{
    if (lead < 0x80) return 1;
    // C0 and C1 could open only overlong forms, and 80 to BF are continuation bytes, so none of
    // them counts as a lead.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// The range of the second byte, which rules out overlong forms, surrogates
// and code points above U+10FFFF.
bool SecondByteFits(unsigned char lead, unsigned char second)
{
    if (lead == 0xE0) return second >= 0xA0 && second <= 0xBF;
    if (lead == 0xED) return second >= 0x80 && second <= 0x9F;
    if (lead == 0xF0) return second >= 0x90 && second <= 0xBF;
    if (lead == 0xF4) return second >= 0x80 && second <= 0x8F;
    return second >= 0x80 && second <= 0xBF;
}

}  // namespace

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<std::string_view> FieldReader::Next()
{
    // The rest is trimmed at construction and after each field, so it never starts with a blank
    // and is empty only when no field is left.
    if (m_rest.empty()) return std::nullopt;
    size_t end = 0;
    while (end < m_rest.size() && !IsBlank(m_rest[end])) ++end;
    const std::string_view field = m_rest.substr(0, end);
    m_rest = TrimBlanks(m_rest.substr(end));
    return field;
}

int FieldReader::Remaining() const
{
    // Counting uses up a copy, so the reader itself stays where it is.
    FieldReader copy = *this;
    int count = 0;
    while (copy.Next()) ++count;
    return count;
}

std::optional<int32_t> ParseInt32(std::string_view field)
{
    return ParseWhole<int32_t>(field);
}

std::optional<float> ParseFiniteFloat(std::string_view field)
{
    const std::optional<float> value = ParseWhole<float>(field);
    // The conversion accepts words such as "inf" and "nan", so they have to be refused here.
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

std::optional<double> ParseNonNegativeDouble(std::string_view field)
{
    const std::optional<double> value = ParseWhole<double>(field);
    // "-0" passes, since negative zero is not less than zero.
    if (!value || !std::isfinite(*value) || *value < 0.0) return std::nullopt;
    return value;
}

bool IsValidUtf8(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = SequenceLength(lead);
        // A sequence cut off by the end of the text fails here, which also keeps the reads below
        // in bounds.
        if (length == 0 || i + static_cast<size_t>(length) > text.size()) return false;
        if (length > 1 && !SecondByteFits(lead, static_cast<unsigned char>(text[i + 1]))) return false;
        for (int k = 2; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if (next < 0x80 || next > 0xBF) return false;
        }
        i += static_cast<size_t>(length);
    }
    return true;
}

std::string Quoted(std::string_view field)
{
    return "'" + std::string(field) + "'";
}
