// A byte as two hex digits, for the escapes of texts in files and logs.
#pragma once

#include <string>

inline constexpr const char* kUpperHexDigits = "0123456789ABCDEF";
inline constexpr const char* kLowerHexDigits = "0123456789abcdef";

inline void AppendHexByte(std::string& text, unsigned char byte, const char* digits)
{
    text += digits[byte >> 4];
    text += digits[byte & 0x0F];
}
