#include "frame/lifecycle.h"

#include <atomic>
#include <memory>

#include "base/mutex.h"
#include "core/catch_up_setting.h"
#include "core/plugin_state.h"
#include "core/repeated_failures.h"
#include "core/settings_review.h"
#include "core/type_registration.h"
#include "dialogs/out_local_progress_dlg.h"
#include "frame/run_lines.h"
#include "host/huxbase.h"
#include "localcache/cache_folder_rights.h"
#include "localcache/purge_thread.h"
#include "localcache/station_databases.h"
#include "mapping/mapping_store.h"
#include "mapping/station_code_map.h"
#include "realtime/hourly_rain_thread.h"
#include "realtime/owed_station_days.h"
#include "realtime/realtime_thread.h"
#include "reexport/catch_up.h"
#include "reexport/export_thread.h"
#include "sl323/ext_db.h"

namespace {

// The four worker threads, in start order.
struct WorkerSlots {
    OwnedWorker<CExtDBThread> realtime;
    OwnedWorker<CSLRainProcThread> hourlyRain;
    OwnedWorker<COutLocalDataThread> localExport;
    OwnedWorker<CDeleteMyDeadData> purge;
};

// SaveRTDB reads the real-time slot on host threads while shut-down clears it.
SharedMutex g_slotsMutex;
WorkerSlots g_slots GUARDED_BY(g_slotsMutex);

// Start and stop run one at a time. A second start before the stop would put
// a second set of threads over the first, so it is refused.
Mutex g_lifecycleMutex;
// Between the end of the start-up sequence and the start of the shut-down
// (the dialogs ask for it without the lifecycle lock).
std::atomic<bool> g_started{false};
constexpr const char* kSecondStartLog = "SL323: HUXLibInit called again before HUXLibExit; ignored";

// The record of what is owed, kept in both modes; with the catch-up on, the
// connect of the external database wakes the export thread, with it off it
// says what is owed and how to send it. Before the threads start, after the
// setting is read.
void StartCatchUp()
{
    OpenOwedRecord();
    if (!CatchUpEnabled()) {
        ForgetWhatWasNamed();
        SetExtDBConnectedCallback([] { NameWhatIsOwed(*OwedRecord()); });
        return;
    }
    TheCatchUpTrigger().Reset(OwedRecord()->Count() > 0);
    SetExtDBConnectedCallback([] { TheCatchUpTrigger().Reached(); });
}

// After the threads have ended: the real-time thread's last pass may still
// have owed what it could not send.
void StopCatchUp()
{
    SetExtDBConnectedCallback({});
    CloseOwedRecord();
}

// Created suspended, given the host's main window, stored, then resumed: the
// object is in its slot before its thread runs.
template <class Thread>
void StartWorker(OwnedWorker<Thread> WorkerSlots::*slot)
{
    auto thread = MakeWorker<Thread>();
    thread->CreateThread();
    thread->SetMainWindow(GetHostMainWindow());
    Thread& started = *thread;
    {
        LockGuard lock(g_slotsMutex);
        g_slots.*slot = std::move(thread);
    }
    // Only the start-up, under the lifecycle lock, empties a slot it filled.
    started.ResumeThread();
}

// Taken out of its slot before it is stopped: SaveRTDB stops reaching the
// real-time thread first, so every batch it did queue is in the queue that the
// thread's last pass writes.
template <class Thread, class Stop>
void StopWorker(OwnedWorker<Thread> WorkerSlots::*slot, Stop stop)
{
    OwnedWorker<Thread> thread;
    {
        LockGuard lock(g_slotsMutex);
        thread = std::move(g_slots.*slot);
    }
    if (thread) stop(*thread);
}

}  // namespace

void StartPlugin()
{
    LockGuard lifecycle(g_lifecycleMutex);
    if (g_started) {
        WriteErrorInfo(kSecondStartLog);
        return;
    }
    RegisterTypes();
    ExtDBLock();
    ReadSettings();
    ReadCatchUpSetting();
    // First, so that every line of the run follows the one that says what runs.
    LogRunStart();
    LogSettingsFileNotices();
    LogWideCacheFolder();
    EnsureMappingTable();
    LoadStationCodeMap();
    BuildStationDatabaseMap();
    StartCatchUp();
    StartWorker(&WorkerSlots::realtime);
    StartWorker(&WorkerSlots::hourlyRain);
    StartWorker(&WorkerSlots::localExport);
    StartWorker(&WorkerSlots::purge);
    g_started = true;
}

void StopPlugin()
{
    LockGuard lifecycle(g_lifecycleMutex);
    g_started = false;
    StopWorker(&WorkerSlots::purge, [](CDeleteMyDeadData& t) { t.StopWorkerThread(kDefaultStopBoundMs); });
    StopWorker(&WorkerSlots::localExport, [](COutLocalDataThread& t) { t.StopOutLocalDataThread(); });
    // The thread has ended and its relays have gone; the progress dialogs
    // go too, before the library is unloaded.
    DestroyProgressDialogs();
    StopWorker(&WorkerSlots::hourlyRain, [](CSLRainProcThread& t) { t.StopWorkerThread(kDefaultStopBoundMs); });
    StopWorker(&WorkerSlots::realtime, [](CExtDBThread& t) { t.StopExtDBThread(); });
    // The library is unloaded next: its connection must not outlive it.
    CloseExtDB();
    StopCatchUp();
    ReleaseRegistry();
    // What was counted since the last hourly line is not lost with the run.
    ExternalRepeatedFailures().SayCountsAndForget();
    CacheRepeatedFailures().SayCountsAndForget();
    LogRunStop();
}

void QueueRealtimeBatch(const HuxSampleBatch& batch)
{
    SharedLockGuard lock(g_slotsMutex);
    if (g_slots.realtime) g_slots.realtime->QueueBatch(batch);
}

bool PluginStarted()
{
    return g_started;
}

bool RealtimeThreadRunning()
{
    SharedLockGuard lock(g_slotsMutex);
    return g_slots.realtime != nullptr;
}

size_t RealtimeHeldBatches()
{
    SharedLockGuard lock(g_slotsMutex);
    return g_slots.realtime ? g_slots.realtime->HeldBatchCount() : 0;
}

uint64_t ObserveRealtimeJournalSyncs(std::function<void(uint64_t)> observer)
{
    SharedLockGuard lock(g_slotsMutex);
    if (!g_slots.realtime) return 0;
    g_slots.realtime->Journal().SetSyncObserverForTesting(std::move(observer));
    return g_slots.realtime->Journal().NextSequence();
}

// Under the slot lock shared: shut-down takes the thread out of its slot
// before it stops it, so a hand-over reaches a running thread or none.
bool HandOverLocalExport(const std::vector<std::string>& stationKeys, const CDateTime& start, const CDateTime& end,
                         QObject* progressWindow)
{
    SharedLockGuard lock(g_slotsMutex);
    return g_slots.localExport && g_slots.localExport->HandOver(stationKeys, start, end, progressWindow);
}

void StopLocalExportRun()
{
    SharedLockGuard lock(g_slotsMutex);
    if (g_slots.localExport) g_slots.localExport->PostStop();
}

void ApplyConfirmedSettings(const SettingsValues& values)
{
    ReplaceSettings(values);
    WriteSettings();
    LockGuard lock(ExtDBLock());
    CloseExtDB();
    ForgetFailedExtDBConnect();
}

WorkerSlotState CurrentWorkerSlots()
{
    SharedLockGuard lock(g_slotsMutex);
    return {g_slots.realtime != nullptr, g_slots.hourlyRain != nullptr, g_slots.localExport != nullptr,
            g_slots.purge != nullptr};
}
