// One replay run: set the host up, define the station network, load the
// plug-in, start it, feed it every batch, let its worker drain, stop it and
// unload it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "huxhost/replay_batch.h"
#include "huxhost/station_network.h"

struct ReplayOptions {
    std::string pluginPath;
    // Wall-clock wait between the last batch and HUXLibExit, so that the
    // plug-in's worker writes what it has queued.
    double lingerSeconds = 3.0;
    // Set the host clock to each batch's time before feeding it.
    bool followClock = false;
    // With followClock: wall-clock wait at the first batch from minute 10 of
    // each hour, so that a plug-in's hourly work (which wakes every few
    // seconds and looks at the clock) sees every hour of the replay.
    double hourPauseSeconds = 0.0;
    bool logToStderr = false;
    // With it, the run goes on after the batches until a stop is asked,
    // feeding what this gives each time it is asked (empty: nothing new);
    // there is no linger then.
    std::function<std::vector<ReplayBatch>()> moreBatches;
};

struct ReplaySummary {
    size_t batches = 0;
    size_t samples = 0;
    // The signal that stopped the run before its end, 0 when none did.
    int stoppedBy = 0;
};

class StopRequest;

// Raises a PluginLoadError when the plug-in cannot be loaded or lacks an
// export; the plug-in is then never started. A stop asked meanwhile ends the
// feeding after the batch under way and the linger at once; the plug-in is
// stopped as after a whole run.
ReplaySummary RunReplay(const StationNetwork& network, const std::vector<ReplayBatch>& batches,
                        const ReplayOptions& options, StopRequest& stop);
