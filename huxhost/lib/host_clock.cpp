// The host's clock: the local system time, or a time the host has fixed.
#include <ctime>
#include <optional>

#include "base/mutex.h"
#include "host/clock.h"
#include "huxhost/host_control.h"
#include "huxhost/lib/wall_clock.h"

namespace {

struct Clock {
    Mutex mutex;
    std::optional<CDateTime> fixed GUARDED_BY(mutex);
};

Clock& TheClock()
{
    // Built on the first call, whichever thread makes it, so the mutex exists before anyone can
    // lock it.
    static Clock clock;
    return clock;
}

}  // namespace

CDateTime WallClockNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return CDateTime();
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 give January 2024.
    return CDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

CDateTime HuxClockNow()
{
    Clock& clock = TheClock();
    {
        LockGuard lock(clock.mutex);
        // The fixed time is copied out while the lock is still held; it stands still until it is
        // set again or reset.
        if (clock.fixed) return *clock.fixed;
    }
    return WallClockNow();
}

void HostSetClock(const CDateTime& now)
{
    Clock& clock = TheClock();
    LockGuard lock(clock.mutex);
    clock.fixed = now;
}

void HostUseSystemClock()
{
    Clock& clock = TheClock();
    LockGuard lock(clock.mutex);
    clock.fixed.reset();
}
