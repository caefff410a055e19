// What every fuzz target shares: a broken property ends the run as a crash
// does, naming the property and showing the input that broke it, so that
// libFuzzer keeps that input as an artifact.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace huxfuzz {

inline std::string_view AsText(const uint8_t* data, size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

[[noreturn]] inline void Broken(const char* property, std::string_view detail)
{
    std::fprintf(stderr, "fuzz: property broken: %s\n%.*s\n", property, static_cast<int>(detail.size()), detail.data());
    std::abort();
}

inline void Check(bool holds, const char* property, std::string_view detail = {})
{
    if (!holds) Broken(property, detail);
}

// An error message of the host program is one line.
inline void CheckOneLine(const char* message)
{
    Check(std::string_view(message).find_first_of("\r\n") == std::string_view::npos, "message is one line", message);
}

}  // namespace huxfuzz
