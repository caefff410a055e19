#include "huxhost/replay_runner.h"

#include "huxhost/batch_feeding.h"
#include "huxhost/host_control.h"
#include "huxhost/host_files.h"
#include "huxhost/stop_request.h"

namespace {

constexpr int kHourlyWorkMinute = 10;

// Pauses once per clock hour, at the first batch from minute 10 on.
class HourPause {
public:
    HourPause(double seconds, StopRequest& stop) : m_seconds(seconds), m_stop(stop) {}

    void At(const CDateTime& time)
    {
        if (m_seconds <= 0 || time.GetMinute() < kHourlyWorkMinute) return;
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

}  // namespace

ReplaySummary RunReplay(const StationNetwork& network, const std::vector<ReplayBatch>& batches,
                        const ReplayOptions& options, StopRequest& stop)
{
    ConfigureHostLog(options.logToStderr);
    MakeHostFiles();
    DefineNetwork(network);
    LoadedPlugin plugin(options.pluginPath);
    const PluginExports& exports = plugin.exports();
    exports.HUXLibInit();
    ReplaySummary summary;
    HourPause hourPause(options.followClock ? options.hourPauseSeconds : 0.0, stop);
    for (const ReplayBatch& batch : batches) {
        if (stop.Signal() != 0) break;
        if (options.followClock) {
            HostSetClock(batch.time);
            hourPause.At(batch.time);
        }
        FeedBatch(exports, batch);
        ++summary.batches;
        summary.samples += batch.samples.size();
    }
    stop.WaitFor(options.lingerSeconds);
    summary.stoppedBy = stop.Signal();
    exports.HUXLibExit();
    return summary;
}
