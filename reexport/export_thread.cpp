#include "reexport/export_thread.h"

#include <algorithm>

#include "base/mutex.h"
#include "core/catch_up_setting.h"
#include "odbc/in_flight.h"
#include "realtime/owed_station_days.h"
#include "reexport/catch_up.h"
#include "reexport/export_busy.h"
#include "reexport/outlocal_messages.h"
#include "reexport/progress_relay.h"
#include "reexport/station_day_export.h"
#include "sl323/ext_db.h"

namespace {
// Indexes in the wait: the stop event comes first, so that it wins.
constexpr int kStopWoken = 0;
constexpr int kStartWoken = 1;
constexpr int kWaitTimedOut = -1;

// The record is kept in both modes; only with the catch-up on does this
// thread send it by itself.
OwedStationDays* CatchUpRecord()
{
    return CatchUpEnabled() ? OwedRecord() : nullptr;
}

bool Owing()
{
    const OwedStationDays* owed = CatchUpRecord();
    return owed && owed->Count() > 0;
}
}  // namespace

bool COutLocalDataThread::HandOver(const std::vector<std::string>& stationKeys, const CDateTime& start,
                                   const CDateTime& end, QObject* progressWindow)
{
    // Claimed first: a catch-up that starts meanwhile finds the flag set.
    if (!TryClaimExportBusy()) return false;
    m_stationKeys.insert(m_stationKeys.end(), stationKeys.begin(), stationKeys.end());
    m_start = start;
    m_end = end;
    // The relay owns itself (progress_relay.h): this thread only posts to it,
    // until its done.
    m_progress = progressWindow ? new ProgressRelay(progressWindow) : nullptr;
    m_startEvent.Set();
    return true;
}

void COutLocalDataThread::PostStop()
{
    PostThreadMessage(kWmOutLocalStop, 0, 0);
}

void COutLocalDataThread::StopOutLocalDataThread()
{
    StopWorkerThread(kDefaultStopBoundMs);
    ProgressRelay::FlushRelaysOfThisThread();
}

int COutLocalDataThread::Run()
{
    CatchUpTrigger& catchUp = TheCatchUpTrigger();
    for (;;) {
        const int woken = WaitForAnyEvent({&m_stopEvent, &m_startEvent, &catchUp.Event()}, CatchUpWaitMs());
        if (woken == kStopWoken) break;
        if (woken == kStartWoken) RunRequestEndingIt();
        if (woken == kWaitTimedOut) ProbeWhenOwed();
        CatchUpWhenDue();
    }
    // A request handed over together with the stop ends unrun, as a run:
    // its window hears done and the busy flag clears.
    if (m_startEvent.Wait(0) == WaitResult::signalled) EndUnrunRequest();
    return 0;
}

void COutLocalDataThread::AbortBlockingWork()
{
    m_abandoned = true;
    odbc::CancelStatementInFlight(SystemThreadId());
}

// A run that an exception cuts short (no memory) still ends as a run, so
// that the busy flag does not stay set for ever; the exception then ends
// the thread with its log line.
void COutLocalDataThread::RunRequestEndingIt()
{
    try {
        RunRequest();
    } catch (...) {
        EndRun();
        throw;
    }
}

// A stop left from the run before (a second click, or one just as that run
// ended) belongs to no station-day of this one.
void COutLocalDataThread::RunRequest()
{
    while (Messages().Take(kWmOutLocalStop)) {}
    ReexportTally tally{RequestStationDays()};
    LogReexportStart(m_stationKeys, m_start, m_end, tally.stationDays);
    uintptr_t step = 1;
    ReexportStop stop = ReexportStop::none;
    for (const std::string& key : m_stationKeys) {
        stop = ExportStation(key, step, tally);
        if (stop != ReexportStop::none) break;
    }
    LogReexportEnd(tally, stop);
    EndRun();
}

size_t COutLocalDataThread::RequestStationDays() const
{
    return static_cast<size_t>(std::max(0, StationDaySteps(m_start, m_end))) * m_stationKeys.size();
}

// A station-day given up past the stop bound did not go out whole: failed.
ReexportStop COutLocalDataThread::ExportStation(const std::string& stationKey, uintptr_t& step, ReexportTally& tally)
{
    const GiveUpCheck givenUp = [this] { return m_abandoned.load(); };
    bool startsRun = true;
    for (CDateTime dayStart = m_start; dayStart < m_end; dayStart += kStationDayLength) {
        const StoreResult exported =
            OutStationData(stationKey, {dayStart, StationDayEnd(dayStart, m_end), startsRun}, givenUp);
        ++(exported.missed() || givenUp() ? tally.failed : tally.done);
        startsRun = false;
        if (m_progress) m_progress->PostProgress(step);
        ++step;
        if (const ReexportStop stop = StopAfterStationDay(); stop != ReexportStop::none) return stop;
    }
    return ReexportStop::none;
}

// The bounded wait on the stop event, then the stop message; nothing else
// is taken from the queue.
ReexportStop COutLocalDataThread::StopAfterStationDay()
{
    if (m_stopEvent.Wait(kStationDayPauseMs) == WaitResult::signalled) return ReexportStop::byExit;
    return Messages().Take(kWmOutLocalStop).has_value() ? ReexportStop::byOperator : ReexportStop::none;
}

void COutLocalDataThread::EndUnrunRequest()
{
    const ReexportTally tally{RequestStationDays()};
    LogReexportStart(m_stationKeys, m_start, m_end, tally.stationDays);
    LogReexportEnd(tally, ReexportStop::byExit);
    EndRun();
}

// Done first, then the request emptied, then the flag cleared: the next
// hand-over finds an empty request.
void COutLocalDataThread::EndRun()
{
    if (m_progress) m_progress->PostDone();
    m_progress = nullptr;
    m_stationKeys.clear();
    ++m_completedRuns;
    SetExportBusy(false);
}

uint32_t COutLocalDataThread::CatchUpWaitMs() const
{
    if (!CatchUpRecord()) return kInfinite;
    // Bounded even while nothing is owed: an outage may begin meanwhile.
    const uint32_t wait = TheCatchUpTrigger().WaitMs(CatchUpTrigger::Clock::now());
    return std::min(wait, static_cast<uint32_t>(OwedProbeInterval().count()));
}

// Connected, what was owed since the last catch-up began (a statement
// refused, readings that reached their cache late) starts one: no connect
// is coming to start it.
void COutLocalDataThread::ProbeWhenOwed()
{
    if (!Owing()) return;
    bool connected = false;
    {
        LockGuard lock(ExtDBLock());
        connected = ExtDBConnection() != nullptr;
    }
    if (!connected) {
        ExtDBAnswers();
        return;
    }
    const OwedStationDays* owed = CatchUpRecord();
    if (owed && owed->LatestMark() > m_markAtLastCatchUp) TheCatchUpTrigger().Reached();
}

// A request handed over while the flag was clear is the operator's: it runs
// first, and the catch-up stays due for the next turn of the loop.
void COutLocalDataThread::CatchUpWhenDue()
{
    OwedStationDays* owed = CatchUpRecord();
    CatchUpTrigger& trigger = TheCatchUpTrigger();
    if (!owed || !trigger.Due(CatchUpTrigger::Clock::now())) return;
    if (owed->Count() == 0) {
        trigger.Started();
        return;
    }
    if (!TryClaimExportBusy()) return;
    trigger.Started();
    // Armed at start-up with the database still away: the connect that
    // works later triggers it again.
    if (ExtDBAnswers().missed()) {
        SetExportBusy(false);
        return;
    }
    m_markAtLastCatchUp = owed->LatestMark();
    const GiveUpCheck givenUp = [this] { return m_abandoned.load(); };
    const auto pauseStops = [this] { return m_stopEvent.Wait(kStationDayPauseMs) == WaitResult::signalled; };
    const CatchUpOutcome outcome = RunCatchUp(*owed, pauseStops, givenUp);
    trigger.Ended(outcome.failed > 0 || outcome.notTried > 0, CatchUpTrigger::Clock::now());
    ++m_completedCatchUps;
    SetExportBusy(false);
}
