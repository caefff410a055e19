#include "realtime/hourly_rain_thread.h"

#include "core/domain_types.h"
#include "core/settings.h"
#include "core/sql_text.h"
#include "host/huxbase.h"
#include "odbc/in_flight.h"
#include "realtime/owed_station_days.h"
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
    const CDateTime hourEnd(now.GetYear(), now.GetMonth(), now.GetDay(), hour, 0, 0);
    WriteErrorInfo(FormatSql(kHourlyRainStartLog, TimeText(hourEnd).c_str()));
    if (!HasHourlyRainfall(CurrentDatabaseType())) return;
    OwedStationDays* owed = OwedRecord();
    HourlyRainfallDropped owe;
    // An hourly row that did not go out is owed with the day of its hour,
    // whose re-export rebuilds it.
    if (owed) owe = [owed](const std::string& key, const CDateTime& hourStart) { owed->Owe(key, hourStart); };
    ComputeHourlyRainfall(
        now, [this] { return m_stopEvent.Wait(0) == WaitResult::signalled; }, owe);
    if (owed) owed->Flush();
}

void CSLRainProcThread::AbortBlockingWork()
{
    odbc::CancelStatementInFlight(SystemThreadId());
}
