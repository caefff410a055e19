/*
 * Drives a plug-in through the batches in order, on the calling thread. The host's log, files and
 * network are set up before the plug-in is loaded, and the exports are used only while the
 * LoadedPlugin object is alive.
 */
#include "huxhost/replay_runner.h"

#include <chrono>
#include <thread>

#include "huxhost/batch_feeding.h"
#include "huxhost/host_control.h"
#include "huxhost/host_files.h"

namespace {

constexpr int kHourlyWorkMinute = 10;

// Pauses once per clock hour, at the first batch from minute 10 on.
class HourPause {
public:
    explicit HourPause(double seconds) : m_seconds(seconds) {}

    void At(const CDateTime& time)
    {
        if (m_seconds <= 0 || time.GetMinute() < kHourlyWorkMinute) return;
        // The key includes the date, so the same hour on two days pauses twice, while batches at
        // 08:10 and 08:15 share one key and pause once.
        const std::string hour = time.Format("%Y-%m-%d %H");
        if (hour == m_lastPausedHour) return;
        m_lastPausedHour = hour;
        std::this_thread::sleep_for(std::chrono::duration<double>(m_seconds));
    }

private:
    const double m_seconds;
    std::string m_lastPausedHour;
};

}  // namespace

ReplaySummary RunReplay(const StationNetwork& network, const std::vector<ReplayBatch>& batches,
                        const ReplayOptions& options)
{
    ConfigureHostLog(options.logToStderr);
    MakeHostFiles();
    DefineNetwork(network);
    LoadedPlugin plugin(options.pluginPath);
    const PluginExports& exports = plugin.exports();
    exports.HUXLibInit();
    ReplaySummary summary;
    HourPause hourPause(options.followClock ? options.hourPauseSeconds : 0.0);
    for (const ReplayBatch& batch : batches) {
        if (options.followClock) {
            // The clock moves before the pause, so work that wakes during the wait already sees
            // this batch's time.
            HostSetClock(batch.time);
            hourPause.At(batch.time);
        }
        FeedBatch(exports, batch);
        ++summary.batches;
        summary.samples += batch.samples.size();
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(options.lingerSeconds));
    exports.HUXLibExit();
    return summary;
}
