#include "huxhost/replay_feeder.h"

#include <chrono>

#include "huxhost/batch_feeding.h"
#include "huxhost/host_control.h"

ReplayFeeder::ReplayFeeder(const PluginExports& plugin, const std::vector<ReplayBatch>& batches, FeedPace pace,
                           FeedCounters& counters)
    : m_plugin(plugin), m_batches(batches), m_pace(pace), m_counters(counters), m_thread([this] { Feed(); })
{
}

ReplayFeeder::~ReplayFeeder()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void ReplayFeeder::Feed()
{
    for (const ReplayBatch& batch : m_batches) {
        if (m_pace.followClock) HostSetClock(batch.time);
        FeedBatch(m_plugin, batch);
        m_counters.Count(batch);
        if (!Pause()) return;
    }
    m_counters.MarkDone();
}

bool ReplayFeeder::Pause()
{
    std::unique_lock lock(m_mutex);
    m_wake.wait_for(lock, std::chrono::duration<double>(m_pace.pauseSeconds), [this] { return m_stop; });
    return !m_stop;
}
