// Start-up and shut-down of the plug-in, and the worker-thread slots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "host/datetime.h"
#include "host/sample_batch.h"

class QObject;

// The start-up sequence of HUXLibInit; no step reports a failure.
void StartPlugin();
// The shut-down sequence of HUXLibExit: threads stopped in reverse start
// order, then the registry released.
void StopPlugin();

// Whether HUXLibInit has run and HUXLibExit has not: the state in which the
// dialogs may open.
bool PluginStarted();

// Hands the batch to the real-time thread when it exists.
void QueueRealtimeBatch(const HuxSampleBatch& batch);
bool RealtimeThreadRunning();
// The batches that the real-time thread holds because their station caches
// could not be written; 0 when it does not run.
size_t RealtimeHeldBatches();
// For tests: called after each sync of the running real-time thread's intake
// journal with the last sequence it covers; gives the sequence that the next
// batch accepted gets (0 when the thread does not run).
uint64_t ObserveRealtimeJournalSyncs(std::function<void(uint64_t)> observer);

// The re-export's hand-over (COutLocalDataThread::HandOver), for the export
// options dialog on the GUI thread: false when the export thread does not
// run or a run is under way.
bool HandOverLocalExport(const std::vector<std::string>& stationKeys, const CDateTime& start, const CDateTime& end,
                         QObject* progressWindow);
// The progress window's Stop button: the run under way ends after its
// station-day.
void StopLocalExportRun();

// After the settings dialog is confirmed: the new values take effect, are
// written to the settings file, and the external connection is closed so
// that the next statement connects with them.
void ApplyConfirmedSettings(const SettingsValues& values);

// Which worker slots are filled (tests and the host's diagnostics).
struct WorkerSlotState {
    bool realtime = false;
    bool hourlyRain = false;
    bool localExport = false;
    bool purge = false;
};
WorkerSlotState CurrentWorkerSlots();
