/*
 * Runs a whole replay against a plug-in: it prepares the host, loads and initialises the plug-in,
 * feeds the given batches and then either follows a source of further ones or lingers. Feeder
 * keeps the count and HourPause the hourly wait, and both work with the one StopRequest that can
 * end the run.
 */
#include "huxhost/replay_runner.h"

#include "huxhost/batch_feeding.h"
#include "huxhost/host_control.h"
#include "huxhost/host_files.h"
#include "huxhost/stop_request.h"

namespace {

constexpr int kHourlyWorkMinute = 10;
// How often a followed replay is looked at when it had nothing new.
constexpr double kFollowPollSeconds = 0.2;

// Pauses once per clock hour, at the first batch from minute 10 on.
class HourPause {
public:
    HourPause(double seconds, StopRequest& stop) : m_seconds(seconds), m_stop(stop) {}

    // With batches at 10:05, 10:12, 10:40 and 11:15, the pauses fall at 10:12 and 11:15.
    void At(const CDateTime& time)
    {
        if (m_seconds <= 0 || time.GetMinute() < kHourlyWorkMinute) return;
        // The date is part of the key, so the same hour on the next day pauses again.
        const std::string hour = time.Format("%Y-%m-%d %H");
        if (hour == m_lastPausedHour) return;
        m_lastPausedHour = hour;
        m_stop.WaitFor(m_seconds);
    }

private:
    const double m_seconds;
    StopRequest& m_stop;
    std::string m_lastPausedHour;
};

// Feeds batches until a stop is asked, keeping the count.
class Feeder {
public:
    Feeder(const PluginExports& exports, const ReplayOptions& options, StopRequest& stop)
        : m_exports(exports),
          m_followClock(options.followClock),
          m_hourPause(options.followClock ? options.hourPauseSeconds : 0.0, stop),
          m_stop(stop)
    {}

    void Feed(const std::vector<ReplayBatch>& batches)
    {
        for (const ReplayBatch& batch : batches) {
            // Checked between batches, so a batch once begun is fed whole and the summary counts
            // only what was fed.
            if (m_stop.Signal() != 0) return;
            if (m_followClock) {
                // The clock moves before the pause, so work done during the pause already sees the
                // batch's time.
                HostSetClock(batch.time);
                m_hourPause.At(batch.time);
            }
            FeedBatch(m_exports, batch);
            ++m_summary.batches;
            m_summary.samples += batch.samples.size();
        }
    }

    const ReplaySummary& summary() const { return m_summary; }

private:
    const PluginExports& m_exports;
    const bool m_followClock;
    HourPause m_hourPause;
    StopRequest& m_stop;
    ReplaySummary m_summary;
};

// Waits only after an empty answer; while batches keep coming, the source is asked again at once.
void FollowUntilStopped(Feeder& feeder, const std::function<std::vector<ReplayBatch>()>& moreBatches, StopRequest& stop)
{
    while (stop.Signal() == 0) {
        const std::vector<ReplayBatch> more = moreBatches();
        if (more.empty())
            stop.WaitFor(kFollowPollSeconds);
        else
            feeder.Feed(more);
    }
}

}  // namespace

ReplaySummary RunReplay(const StationNetwork& network, const std::vector<ReplayBatch>& batches,
                        const ReplayOptions& options, StopRequest& stop)
{
    ConfigureHostLog(options.logToStderr);
    MakeHostFiles();
    DefineNetwork(network);
    // Declared before the feeder, which refers to its exports, and unloaded only when the function
    // returns.
    LoadedPlugin plugin(options.pluginPath);
    const PluginExports& exports = plugin.exports();
    exports.HUXLibInit();
    Feeder feeder(exports, options, stop);
    feeder.Feed(batches);
    if (options.moreBatches)
        FollowUntilStopped(feeder, options.moreBatches, stop);
    else
        stop.WaitFor(options.lingerSeconds);
    ReplaySummary summary = feeder.summary();
    // Read after the linger or follow phase, so a stop asked for during it is reported too.
    summary.stoppedBy = stop.Signal();
    // Must come before the plug-in's destructor unloads the library.
    exports.HUXLibExit();
    return summary;
}
