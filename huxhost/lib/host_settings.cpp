// The host's settings, read by every thread of the host library.

#include "base/mutex.h"
#include "huxhost/host_control.h"

namespace {

Mutex& SettingsMutex()
{
    static Mutex mutex;
    return mutex;
}

HostSettings& Settings() REQUIRES(SettingsMutex())
{
    static HostSettings settings;
    return settings;
}

}  // namespace

void HostConfigure(const HostSettings& settings)
{
    LockGuard lock(SettingsMutex());
    Settings() = settings;
}

HostSettings HostCurrentSettings()
{
    LockGuard lock(SettingsMutex());
    return Settings();
}
