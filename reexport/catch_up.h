// The catch-up: once the external database answers again, the station-days
// that the real-time path owes it (realtime/owed_station_days.h) are
// re-exported by the export thread as one request without a window, with the
// same station-day export as the operator's re-export. A station-day is
// cleared only when its export ran without a dropped external statement; a
// failure keeps it owed, and the next connect after a pause tries again.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "host/sync.h"
#include "realtime/owed_station_days.h"
#include "reexport/station_day.h"

// When a catch-up is due. Reached runs on any thread (inside the external
// connect, with the external database lock held), so it only marks and signals.
class CatchUpTrigger {
public:
    using Clock = std::chrono::steady_clock;

    // The external database answered.
    void Reached();
    // Start-up: nothing pending, no pause; with `owing`, a record that owes
    // something from the run before, tried at once.
    void Reset(bool owing);
    // Signalled by Reached and Arm; the export thread waits on it.
    CEvent& Event() { return m_event; }

    // A connect was seen since the last run and no pause runs.
    bool Due(Clock::time_point now) const;
    // How long the export thread may wait before a due catch-up: infinite
    // when none is pending, the rest of the pause while one runs.
    uint32_t WaitMs(Clock::time_point now) const;
    // Called as a run starts, and as it ends (with whether it failed).
    void Started();
    void Ended(bool failed, Clock::time_point now);

private:
    CEvent m_event{CEvent::Reset::automatic};
    std::atomic<bool> m_pending{false};
    // Export thread only.
    std::optional<Clock::time_point> m_pauseEnd;
};

// The process-wide trigger that the external connection's callback reaches.
CatchUpTrigger& TheCatchUpTrigger();

struct CatchUpOutcome {
    size_t done = 0;
    // Tried and missed; still owed.
    size_t failed = 0;
    // Left when the database went again, or a stop came; still owed.
    size_t notTried = 0;
    // Of stations without a cache: nothing there to send; still owed, for
    // the operator to see.
    size_t withoutCache = 0;
};

// Re-exports everything owed now on the calling thread: station by station,
// days in order; after each station-day `pauseStops` (the 50 ms pause) may end
// the run. Logs its start (stations and span) and its end.
CatchUpOutcome RunCatchUp(OwedStationDays& owed, const std::function<bool()>& pauseStops, const GiveUpCheck& givenUp);

// The order of a run: the station whose latest owed day is the most recent
// first (what an operator looks at now comes back first), each station's
// days in ascending order (a rain reading at midnight is then written once,
// as the last row of the day before).
std::vector<OwedMark> CatchUpOrder(std::vector<OwedMark> owed);

// With the catch-up off, at a connect that works: a line naming what is owed
// (station-days, stations, first and last day) and how to send it; none
// when nothing is owed or the same was named at the connect before.
void NameWhatIsOwed(const OwedStationDays& owed);
// At start: nothing named yet.
void ForgetWhatWasNamed();

inline constexpr const char* kOwedWithoutCatchUpLog =
    "SL323: the external database answers; %lu station-days of %lu stations (%s to %s) are owed and are not sent "
    "by themselves: re-export them (the host's OutLocalData; in huxhost 外部数据库 → 导出本地数据), or set [CATCHUP] "
    "ENABLE=1 in "
    "SL323.ini";

// The pause after a catch-up that left station-days owed.
inline constexpr int kCatchUpRetryPauseSeconds = 30;
void SetCatchUpRetryPauseForTesting(std::chrono::milliseconds pause);
// While something is owed and the external database is away, it is tried
// this often by the export thread itself: no sample may come to find it
// back.
inline constexpr int kOwedProbeSeconds = 30;
std::chrono::milliseconds OwedProbeInterval();
void SetOwedProbeIntervalForTesting(std::chrono::milliseconds interval);

inline constexpr const char* kCatchUpStartLog = "SL323: catch-up of %lu station-days of %lu stations (%s to %s) starts";
inline constexpr const char* kCatchUpEndLog =
    "SL323: catch-up ended: %lu station-days done, %lu failed and still owed, %lu not tried, %lu of stations "
    "without a cache";
inline constexpr const char* kCatchUpNoCacheLog =
    "SL323: the days owed for station %s stay owed: it has no station cache to send them from";
