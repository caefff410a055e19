#include "reexport/catch_up.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/mutex.h"
#include "core/catch_up_setting.h"
#include "core/settings.h"
#include "core/sql_text.h"
#include "host/huxbase.h"
#include "localcache/save_his_data.h"
#include "localcache/station_databases.h"
#include "realtime/owed_station_days.h"
#include "reexport/station_day_export.h"
#include "sl323/ext_db.h"
#include "sl323/hourly_rainfall.h"

namespace {

constexpr const char* kLogDayFormat = "%Y-%m-%d";
const CDateTimeSpan kHourLength(0, 1, 0, 0);
std::atomic<int64_t> g_retryPauseMs{kCatchUpRetryPauseSeconds * 1000};
std::atomic<int64_t> g_owedProbeMs{kOwedProbeSeconds * 1000};

// The station's cache object; a station that the map does not hold yet (a
// sluice met only by the dispatcher, before its first sample of this run)
// is opened for the export alone. None when the station has no cache.
std::shared_ptr<CSaveHisData> CacheOf(const std::string& stationKey)
{
    if (std::shared_ptr<CSaveHisData> station = FindStationDatabase(stationKey)) return station;
    auto station = std::make_shared<CSaveHisData>();
    station->SetStationCode(stationKey);
    if (!station->LocalDBExists()) return nullptr;
    return station;
}

enum class DayExport { done, failed, withoutCache };

// The hourly rows of the day, from the five-minute rows that the external
// database holds: what can be rebuilt for a station without a cache (its
// rain came in by another way).
DayExport RebuildHourlyRows(const OwedStationDay& owed, const GiveUpCheck& givenUp)
{
    StoreResult result;
    const CDateTime end = owed.Start() + kStationDayLength;
    for (CDateTime hour = owed.Start() + kHourLength; hour <= end && !(givenUp && givenUp()); hour += kHourLength)
        result.Then(ComputeStationHourlyRainfall(owed.stationKey, hour));
    return result.answered() && !(givenUp && givenUp()) ? DayExport::done : DayExport::failed;
}

// Done when the station-day went out with no external statement and no
// cache read that missed: an unreachable cache is a failure too, its rows
// would be passed over. A station without a cache gets its hourly rows
// rebuilt where the database type has them; otherwise it has nothing that
// could be sent, and nothing shows the day was written: it stays owed.
DayExport ExportOwedDay(const OwedStationDay& owed, bool continuesRun, const GiveUpCheck& givenUp)
{
    const std::shared_ptr<CSaveHisData> station = CacheOf(owed.stationKey);
    if (!station && HasHourlyRainfall(CurrentDatabaseType())) return RebuildHourlyRows(owed, givenUp);
    if (!station) return DayExport::withoutCache;
    if (station->Reachable().missed()) return DayExport::failed;
    const CDateTime start = owed.Start();
    const StationDay day{start, start + kStationDayLength, !continuesRun, true};
    const StoreResult exported = ExportData(*station, day, givenUp);
    return exported.answered() && !(givenUp && givenUp()) ? DayExport::done : DayExport::failed;
}

// Once per station and run.
void NoteWithoutCache(const std::string& stationKey, std::set<std::string>& noted, CatchUpOutcome& outcome)
{
    ++outcome.withoutCache;
    if (noted.insert(stationKey).second) WriteErrorInfo(FormatSql(kCatchUpNoCacheLog, stationKey.c_str()));
}

// The day before was owed too and has just been exported: a rain reading at
// exactly midnight was its last row.
bool ContinuesRun(const std::vector<OwedMark>& taken, size_t i)
{
    if (i == 0) return false;
    const OwedStationDay& before = taken[i - 1].stationDay;
    const OwedStationDay& now = taken[i].stationDay;
    return before.stationKey == now.stationKey && before.day + 1.0 == now.day;
}

// What a list of owed station-days spans, as the log lines name it.
std::string OwedSpanLine(const char* form, const std::vector<OwedMark>& taken)
{
    std::set<std::string> stations;
    double first = taken.front().stationDay.day;
    double last = first;
    for (const OwedMark& owed : taken) {
        stations.insert(owed.stationDay.stationKey);
        first = std::min(first, owed.stationDay.day);
        last = std::max(last, owed.stationDay.day);
    }
    return FormatSql(form, static_cast<unsigned long>(taken.size()), static_cast<unsigned long>(stations.size()),
                     CDateTime(first).Format(kLogDayFormat).c_str(), CDateTime(last).Format(kLogDayFormat).c_str());
}

void LogStart(const std::vector<OwedMark>& taken)
{
    WriteErrorInfo(OwedSpanLine(kCatchUpStartLog, taken));
}

// The line named last, so that the connects of a quiet database (one every
// five minutes) do not repeat it.
Mutex g_namedMutex;
std::string g_lastNamed GUARDED_BY(g_namedMutex);

}  // namespace

void CatchUpTrigger::Reached()
{
    m_pending = true;
    m_event.Set();
}

void CatchUpTrigger::Reset(bool owing)
{
    m_pauseEnd.reset();
    m_pending = false;
    if (owing) Reached();
}

bool CatchUpTrigger::Due(Clock::time_point now) const
{
    return m_pending && (!m_pauseEnd || now >= *m_pauseEnd);
}

uint32_t CatchUpTrigger::WaitMs(Clock::time_point now) const
{
    if (!m_pending || !m_pauseEnd) return kInfinite;
    if (now >= *m_pauseEnd) return 0;
    return static_cast<uint32_t>(std::chrono::ceil<std::chrono::milliseconds>(*m_pauseEnd - now).count());
}

// A connect during the run (the run's own, after the periodic close) marks
// it pending again: the next check finds nothing owed, or what was owed
// while the run went on.
void CatchUpTrigger::Started()
{
    m_pending = false;
}

void CatchUpTrigger::Ended(bool failed, Clock::time_point now)
{
    if (failed)
        m_pauseEnd = now + std::chrono::milliseconds(g_retryPauseMs.load());
    else
        m_pauseEnd.reset();
}

CatchUpTrigger& TheCatchUpTrigger()
{
    static CatchUpTrigger trigger;
    return trigger;
}

CatchUpOutcome RunCatchUp(OwedStationDays& owed, const std::function<bool()>& pauseStops, const GiveUpCheck& givenUp)
{
    const std::vector<OwedMark> taken = CatchUpOrder(owed.Take());
    CatchUpOutcome outcome;
    if (taken.empty()) return outcome;
    LogStart(taken);
    std::vector<OwedMark> done;
    std::set<std::string> withoutCache;
    size_t i = 0;
    for (; i < taken.size(); ++i) {
        const DayExport exported = ExportOwedDay(taken[i].stationDay, ContinuesRun(taken, i), givenUp);
        // Nothing was sent: no pause is owed to the database either.
        if (exported == DayExport::withoutCache) {
            NoteWithoutCache(taken[i].stationDay.stationKey, withoutCache, outcome);
            continue;
        }
        if (exported == DayExport::done) done.push_back(taken[i]);
        if (exported == DayExport::failed) ++outcome.failed;
        // Gone again: the rest waits for the next connect.
        if (exported == DayExport::failed && ExtDBAnswers().missed()) {
            ++i;
            break;
        }
        if (pauseStops()) {
            ++i;
            break;
        }
    }
    owed.Clear(done);
    outcome.done = done.size();
    outcome.notTried = taken.size() - i;
    WriteErrorInfo(FormatSql(kCatchUpEndLog, static_cast<unsigned long>(outcome.done),
                             static_cast<unsigned long>(outcome.failed), static_cast<unsigned long>(outcome.notTried),
                             static_cast<unsigned long>(outcome.withoutCache)));
    return outcome;
}

std::chrono::milliseconds OwedProbeInterval()
{
    return std::chrono::milliseconds(g_owedProbeMs.load());
}

void SetOwedProbeIntervalForTesting(std::chrono::milliseconds interval)
{
    g_owedProbeMs = interval.count();
}

void NameWhatIsOwed(const OwedStationDays& owed)
{
    const std::vector<OwedMark> taken = owed.Take();
    const std::string line = taken.empty() ? std::string() : OwedSpanLine(kOwedWithoutCatchUpLog, taken);
    LockGuard lock(g_namedMutex);
    if (line == g_lastNamed) return;
    g_lastNamed = line;
    if (!line.empty()) WriteErrorInfo(line);
}

void ForgetWhatWasNamed()
{
    LockGuard lock(g_namedMutex);
    g_lastNamed.clear();
}

std::vector<OwedMark> CatchUpOrder(std::vector<OwedMark> owed)
{
    std::map<std::string, double> latest;
    for (const OwedMark& mark : owed) {
        double& day = latest[mark.stationDay.stationKey];
        day = std::max(day, mark.stationDay.day);
    }
    std::stable_sort(owed.begin(), owed.end(), [&latest](const OwedMark& a, const OwedMark& b) {
        const std::string& keyA = a.stationDay.stationKey;
        const std::string& keyB = b.stationDay.stationKey;
        if (keyA == keyB) return a.stationDay.day < b.stationDay.day;
        const double latestA = latest.at(keyA);
        const double latestB = latest.at(keyB);
        return latestA != latestB ? latestA > latestB : keyA < keyB;
    });
    return owed;
}

void SetCatchUpRetryPauseForTesting(std::chrono::milliseconds pause)
{
    g_retryPauseMs = pause.count();
}
