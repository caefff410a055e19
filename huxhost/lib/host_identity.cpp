// The host's name and version for the plug-in: the same words as
// `huxhost --version`.
#include <string>

#include "base/version.h"
#include "host/huxbase.h"

namespace {
constexpr const char* kHostName = "huxhost";
}  // namespace

std::string GetHostNameAndVersion()
{
    return std::string(kHostName) + " " + kHuxVersion;
}
