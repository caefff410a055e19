#include "frame/export_guard.h"

#include <string>

#include "host/huxbase.h"

namespace {
constexpr const char* kLogStart = "SL323: ";
constexpr const char* kLogMiddle = " stopped by an exception: ";
}  // namespace

void LogEscapedException(const char* exportName, const char* what) noexcept
{
    // Logging itself may fail (no memory): the host lives on regardless.
    try {
        WriteErrorInfo(std::string(kLogStart) + exportName + kLogMiddle + what);
    } catch (...) {}
}
