// The hourly rainfall thread: ten minutes after each full hour it has the past
// hour's five-minute rows of every station summed into their hourly rows.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/stoppable_thread.h"
#include "host/datetime.h"

// Pause after start before the first look at the clock.
inline constexpr uint32_t kRainInitialSleepMs = 10000;
// Interval between two looks at the clock (the wait on the stop event).
inline constexpr uint32_t kRainWakeIntervalMs = 5000;
// The hour is computed at the first wake-up at or after this minute.
inline constexpr int kRainTriggerMinute = 10;
// Bit of the host's system-information flag word that enables the computation.
inline constexpr int kSysInfoHourlyRainFlag = 4;

// With the hour it computes (the time of its hourly rows): the log's stamps
// are the wall clock's, and a replay's hour is the host clock's.
inline constexpr const char* kHourlyRainStartLog = "SL323: 启动小时雨量计算 (%s)";

struct RainThreadTiming {
    uint32_t initialSleepMs = kRainInitialSleepMs;
    uint32_t wakeIntervalMs = kRainWakeIntervalMs;
};

class CSLRainProcThread : public StoppableThread {
public:
    // The timing is shortened only by tests.
    explicit CSLRainProcThread(RainThreadTiming timing = {}) : m_timing(timing) {}
    // Hour of the day (0 to 23) of the last trigger; -1 before the first.
    int LastProcessedHour() const { return m_lastProcessedHour.load(); }

protected:
    int Run() override;
    // Past the stop bound: the external statement in flight is cancelled.
    void AbortBlockingWork() override;
    // One wake-up: triggers the computation when an hour is due.
    void CheckTrigger();

private:
    const RainThreadTiming m_timing;
    std::atomic<int> m_lastProcessedHour{-1};
};
