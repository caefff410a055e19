// Daily purge of cached rows older than 365 days from every station database.
#pragma once

#include "frame/stoppable_thread.h"
#include "host/datetime.h"

inline constexpr uint32_t kPurgeWaitMs = 5000;

class CDeleteMyDeadData : public CStoppableThread {
public:
    int LastPurgeDay() const { return m_lastPurgeDay; }

protected:
    int Run() override;

private:
    void PurgeWhenDayChanged();

    int m_lastPurgeDay = -1;
};

// Today 00:00:00 of `now` minus a span of 365 days.
CDateTime PurgeCutOff(const CDateTime& now);
