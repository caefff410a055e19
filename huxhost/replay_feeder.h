// The host's acquisition for the window: a thread of its own that feeds the
// replay's batches to the plug-in one after another, a pause apart, whatever
// the GUI thread is doing (a modal dialog included).
#pragma once

#include <condition_variable>
#include <thread>
#include <vector>

#include "base/mutex.h"
#include "huxhost/feed_counters.h"
#include "huxhost/plugin_loader.h"
#include "huxhost/replay_batch.h"

struct FeedPace {
    // Wall-clock pause after each batch.
    double pauseSeconds = 0.1;
    // Set the host clock to each batch's time before feeding it.
    bool followClock = false;
};

class ReplayFeeder {
public:
    // Starts feeding at once; the batches, the plug-in and the counters
    // outlive the feeder.
    ReplayFeeder(const PluginExports& plugin, const std::vector<ReplayBatch>& batches, FeedPace pace,
                 FeedCounters& counters);
    // Stops after the batch under way.
    ~ReplayFeeder();
    ReplayFeeder(const ReplayFeeder&) = delete;
    ReplayFeeder& operator=(const ReplayFeeder&) = delete;

private:
    void Feed();
    // False when asked to stop meanwhile.
    bool Pause();

    const PluginExports& m_plugin;
    const std::vector<ReplayBatch>& m_batches;
    const FeedPace m_pace;
    FeedCounters& m_counters;
    Mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop GUARDED_BY(m_mutex) = false;
    std::thread m_thread;
};
