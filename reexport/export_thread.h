// The local-data export thread: it sleeps until a request is handed over
// (stations and a time range), then walks each station through the range a
// day at a time, has each station-day exported, and reports each finished
// step to the request's progress window. One run at a time; the export busy
// flag (export_busy.h) says whether one is under way.
#pragma once

#include <QObject>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "core/stoppable_thread.h"
#include "host/datetime.h"
#include "host/sync.h"
#include "reexport/reexport_log.h"

class ProgressRelay;

// The bounded wait on the stop event after each station-day.
inline constexpr uint32_t kStationDayPauseMs = 50;

class COutLocalDataThread : public StoppableThread {
public:
    // The hand-over of a request, made by the export options dialog on the
    // GUI thread, the progress window's thread: in this order the station
    // keys and the times, then the progress window (any QObject; it receives
    // OutLocalEvents of the types kWmOutLocalProgress and kWmOutLocalDone,
    // and none once it has gone), then the busy flag, then the start event.
    // False, touching nothing, while a run is under way. A window may be
    // null: the run then reports to nobody.
    bool HandOver(const std::vector<std::string>& stationKeys, const CDateTime& start, const CDateTime& end,
                  QObject* progressWindow);
    // The progress window's Stop: WM_OUTLOCAL_STOP into the thread's own
    // message queue; the run ends after the station-day under way.
    void PostStop();
    // HUXLibExit's stop: signals the stop event and waits 5000 ms for the
    // thread; a station-day still running then has its statement cancelled
    // and gives up, and the wait goes on until the thread has ended. Then,
    // on the GUI thread, the progress messages still queued are delivered.
    void StopOutLocalDataThread();

    // Runs ended so far (tests).
    uint64_t CompletedRuns() const { return m_completedRuns.load(); }
    // Catch-ups ended so far (tests).
    uint64_t CompletedCatchUps() const { return m_completedCatchUps.load(); }

protected:
    int Run() override;
    // Past the stop bound: the station-day gives up between rows, and the
    // external statement in flight is cancelled.
    void AbortBlockingWork() override;

private:
    void RunRequestEndingIt();
    void RunRequest();
    // The station-days of the whole request.
    size_t RequestStationDays() const;
    // The stop that ends the run, if one came.
    ReexportStop ExportStation(const std::string& stationKey, uintptr_t& step, ReexportTally& tally);
    ReexportStop StopAfterStationDay();
    // A request that the exit met before it ran: logged as started and
    // stopped, then ended as a run.
    void EndUnrunRequest();
    void EndRun();
    // With the catch-up on (a record exists), when one is due and no run
    // holds the busy flag: one catch-up run, the flag held throughout, so
    // that an operator's request meanwhile is refused.
    void CatchUpWhenDue();
    uint32_t CatchUpWaitMs() const;
    // Something is owed and the external database is not connected: the
    // thread connects it itself, and a connect that works triggers the
    // catch-up as any other does.
    void ProbeWhenOwed();

    CEvent m_startEvent{CEvent::Reset::automatic};
    // The request: written by HandOver while the busy flag is clear, read
    // and emptied by this thread while it is set.
    std::vector<std::string> m_stationKeys;
    CDateTime m_start;
    CDateTime m_end;
    ProgressRelay* m_progress = nullptr;

    std::atomic<bool> m_abandoned{false};
    // What the record of owed station-days had owed when the last catch-up began.
    uint64_t m_markAtLastCatchUp = 0;
    std::atomic<uint64_t> m_completedRuns{0};
    std::atomic<uint64_t> m_completedCatchUps{0};
};
