/*
 * Feeds the batches on its own thread, with a pause after each that the destructor can cut short.
 */
#include "huxhost/replay_feeder.h"

#include <chrono>

#include "huxhost/batch_feeding.h"
#include "huxhost/host_control.h"

ReplayFeeder::ReplayFeeder(const PluginExports& plugin, const std::vector<ReplayBatch>& batches, FeedPace pace,
                           FeedCounters& counters)
    : m_plugin(plugin), m_batches(batches), m_pace(pace), m_counters(counters), m_thread([this] { Feed(); })
{}

ReplayFeeder::~ReplayFeeder()
{
    {
        // Setting the flag under the mutex keeps the wake-up from falling between Pause's test and
        // its wait.
        LockGuard lock(m_mutex);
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
    // Reached only when no stop was asked for, even during the last pause.
    m_counters.MarkDone();
}

bool ReplayFeeder::Pause()
{
    // A fixed deadline, so that spurious wake-ups do not lengthen the pause.
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(m_pace.pauseSeconds));
    MutexUniqueLock lock(m_mutex);
    while (!m_stop) {
        if (m_wake.wait_until(lock.native(), until) == std::cv_status::timeout) break;
    }
    return !m_stop;
}
