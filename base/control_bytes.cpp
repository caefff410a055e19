#include "base/control_bytes.h"

#include <algorithm>

namespace {

constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7f;
constexpr const char* kHexDigits = "0123456789abcdef";

bool IsControlByte(char c)
{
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
        const auto byte = static_cast<unsigned char>(c);
        escaped += "\\x";
        escaped += kHexDigits[byte >> 4];
        escaped += kHexDigits[byte & 0x0f];
    }
    return escaped;
}
