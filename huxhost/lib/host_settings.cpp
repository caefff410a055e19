// The host's settings, read by every thread of the host library.
#include <mutex>

#include "huxhost/host_control.h"

namespace {

std::mutex& SettingsMutex()
{
    static std::mutex mutex;
    return mutex;
}

HostSettings& Settings()
{
    static HostSettings settings;
    return settings;
}

}  // namespace

void HostConfigure(const HostSettings& settings)
{
    std::lock_guard lock(SettingsMutex());
    Settings() = settings;
}

HostSettings HostCurrentSettings()
{
    std::lock_guard lock(SettingsMutex());
    return Settings();
}
