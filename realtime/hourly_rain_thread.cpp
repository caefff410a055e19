#include "realtime/hourly_rain_thread.h"

#include "core/domain_types.h"
#include "core/settings.h"
#include "host/huxbase.h"
#include "odbc/in_flight.h"
#include "sl323/ext_db.h"
#include "sl323/hourly_rainfall.h"

int CSLRainProcThread::Run()
{
    // The start-up pause ends early on a stop, so that a stop right after
    // start stays within the stop bound.
    if (m_stopEvent.Wait(m_timing.initialSleepMs) == WaitResult::signalled) return 0;
    for (;;) {
        const WaitResult woken = m_stopEvent.Wait(m_timing.wakeIntervalMs);
        if (woken == WaitResult::signalled) return 0;
        if (woken == WaitResult::timeout) CheckTrigger();
    }
}

void CSLRainProcThread::CheckTrigger()
{
    const CDateTime now = CDateTime::GetCurrentTime();
    const int hour = now.GetHour();
    if (hour == m_lastProcessedHour.load() || now.GetMinute() < kRainTriggerMinute) return;
    // The hour counts as processed from here on, whatever follows.
    m_lastProcessedHour.store(hour);

    const std::unique_ptr<CSysInfoRT> info = CSysInfoRT::GetSysInfoRT();
    if (!info || (info->m_flags & kSysInfoHourlyRainFlag) == 0) return;
    WriteErrorInfo(kHourlyRainStartLog);
    if (!HasHourlyRainfall(CurrentDatabaseType())) return;
    ComputeHourlyRainfall(now, [this] { return m_stopEvent.Wait(0) == WaitResult::signalled; });
}

void CSLRainProcThread::AbortBlockingWork()
{
    odbc::CancelStatementInFlight(SystemThreadId());
}
