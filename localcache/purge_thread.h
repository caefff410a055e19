// Daily purge of cached rows older than 365 days from every station database.
#pragma once

#include <atomic>
#include <functional>

#include "core/stoppable_thread.h"
#include "host/datetime.h"

inline constexpr uint32_t kPurgeWaitMs = 5000;

class CDeleteMyDeadData : public StoppableThread {
public:
    // Day of the month of the last pass, -1 before the first.
    int LastPurgeDay() const { return m_lastPurgeDay; }
    // Passes begun since the thread started.
    int PassCount() const { return m_passCount; }

protected:
    int Run() override;

private:
    void PurgeWhenDayChanged();
    bool StopRequested();

    std::atomic<int> m_lastPurgeDay{-1};
    std::atomic<int> m_passCount{0};
};

// Today 00:00:00 of `now` minus a span of 365 days.
CDateTime PurgeCutOff(const CDateTime& now);

// One pass: every station of the station database map purged in turn, each
// under one hold of the global Access lock; between two stations a thread
// that waits for the lock has it first, so that the real-time thread waits
// for at most one station. Ends early when `stopRequested` says so, asked
// after each station.
void PurgeStations(const std::function<bool()>& stopRequested);
