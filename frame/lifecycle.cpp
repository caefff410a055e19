#include "frame/lifecycle.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include "core/plugin_state.h"
#include "core/type_registration.h"
#include "host/huxbase.h"
#include "localcache/purge_thread.h"
#include "localcache/station_databases.h"
#include "mapping/mapping_store.h"
#include "mapping/station_code_map.h"
#include "realtime/hourly_rain_thread.h"
#include "realtime/realtime_thread.h"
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

WorkerSlots g_slots;
// SaveRTDB reads the real-time slot on host threads while shut-down clears it.
std::shared_mutex g_slotsMutex;

// Start and stop run one at a time. A second start before the stop would put
// a second set of threads over the first, so it is refused.
std::mutex g_lifecycleMutex;
// Between the end of the start-up sequence and the start of the shut-down
// (the dialogs ask for it without the lifecycle lock).
std::atomic<bool> g_started{false};
constexpr const char* kSecondStartLog = "SL323: HUXLibInit called again before HUXLibExit; ignored";

// Created suspended, given the host's main window, stored, then resumed: the
// object is in its slot before its thread runs.
template <class Thread>
void StartWorker(OwnedWorker<Thread>& slot)
{
    auto thread = MakeWorker<Thread>();
    thread->CreateThread();
    thread->SetMainWindow(GetHostMainWindow());
    {
        std::unique_lock lock(g_slotsMutex);
        slot = std::move(thread);
    }
    slot->ResumeThread();
}

// Taken out of its slot before it is stopped: SaveRTDB stops reaching the
// real-time thread first, so every batch it did queue is in the queue that the
// thread's last pass writes.
template <class Thread, class Stop>
void StopWorker(OwnedWorker<Thread>& slot, Stop stop)
{
    OwnedWorker<Thread> thread;
    {
        std::unique_lock lock(g_slotsMutex);
        thread = std::move(slot);
    }
    if (thread) stop(*thread);
}

}  // namespace

void StartPlugin()
{
    std::lock_guard lifecycle(g_lifecycleMutex);
    if (g_started) {
        WriteErrorInfo(kSecondStartLog);
        return;
    }
    RegisterTypes();
    PluginLock();
    ReadSettings();
    EnsureMappingTable();
    LoadStationCodeMap();
    BuildStationDatabaseMap();
    StartWorker(g_slots.realtime);
    StartWorker(g_slots.hourlyRain);
    StartWorker(g_slots.localExport);
    StartWorker(g_slots.purge);
    g_started = true;
}

void StopPlugin()
{
    std::lock_guard lifecycle(g_lifecycleMutex);
    g_started = false;
    StopWorker(g_slots.purge, [](CDeleteMyDeadData& t) { t.StopWorkerThread(kDefaultStopBoundMs); });
    StopWorker(g_slots.localExport, [](COutLocalDataThread& t) { t.StopOutLocalDataThread(); });
    StopWorker(g_slots.hourlyRain, [](CSLRainProcThread& t) { t.StopWorkerThread(kDefaultStopBoundMs); });
    StopWorker(g_slots.realtime, [](CExtDBThread& t) { t.StopExtDBThread(); });
    // The library is unloaded next: its connection must not outlive it.
    CloseExtDB();
    ReleaseRegistry();
}

void QueueRealtimeBatch(const HuxSampleBatch& batch)
{
    std::shared_lock lock(g_slotsMutex);
    if (g_slots.realtime) g_slots.realtime->QueueBatch(batch);
}

bool PluginStarted()
{
    return g_started;
}

bool RealtimeThreadRunning()
{
    std::shared_lock lock(g_slotsMutex);
    return g_slots.realtime != nullptr;
}

// Under the slot lock shared: shut-down takes the thread out of its slot
// before it stops it, so a hand-over reaches a running thread or none.
bool HandOverLocalExport(const std::vector<std::string>& stationKeys, const CDateTime& start, const CDateTime& end,
                         QObject* progressWindow)
{
    std::shared_lock lock(g_slotsMutex);
    return g_slots.localExport && g_slots.localExport->HandOver(stationKeys, start, end, progressWindow);
}

void StopLocalExportRun()
{
    std::shared_lock lock(g_slotsMutex);
    if (g_slots.localExport) g_slots.localExport->PostStop();
}

void ApplyConfirmedSettings(const SettingsValues& values)
{
    ReplaceSettings(values);
    WriteSettings();
    std::lock_guard lock(PluginLock());
    CloseExtDB();
    ForgetFailedExtDBConnect();
}

WorkerSlotState CurrentWorkerSlots()
{
    std::shared_lock lock(g_slotsMutex);
    return {g_slots.realtime != nullptr, g_slots.hourlyRain != nullptr, g_slots.localExport != nullptr,
            g_slots.purge != nullptr};
}
