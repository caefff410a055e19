/*
 * Finds and escapes control bytes through one shared test, so HoldsControlByte and
 * EscapeControlBytes agree on which bytes count.
 */
#include "base/control_bytes.h"

#include <algorithm>

#include "base/hex_byte.h"

namespace {

constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7f;

bool IsControlByte(char c)
{
    // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass for a byte below
    // 0x20 without this cast.
    const auto byte = static_cast<unsigned char>(c);
    return byte < kFirstPrintable || byte == kDelete;
}

}  // namespace

bool HoldsControlByte(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), IsControlByte);
}

std::string EscapeControlBytes(std::string_view text, Tabs tabs)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        if (!IsControlByte(c) || (c == '\t' && tabs == Tabs::kept)) {
            escaped += c;
            continue;
        }
        escaped += "\\x";
        AppendHexByte(escaped, static_cast<unsigned char>(c), kLowerHexDigits);
    }
    return escaped;
}
