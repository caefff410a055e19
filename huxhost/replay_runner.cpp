#include "huxhost/replay_runner.h"

#include <chrono>
#include <thread>

#include "host/owned_sample_batch.h"
#include "huxhost/host_control.h"
#include "huxhost/plugin_loader.h"

namespace {

void ConfigureHost(const ReplayOptions& options)
{
    HostSettings settings;
    settings.logFile = kHostLogFile;
    settings.logToStderr = options.logToStderr;
    HostConfigure(settings);
}

void DefineNetwork(const StationNetwork& network)
{
    for (const NetworkRtu& rtu : network.rtus()) HostDefineRTU(rtu.id, rtu.name, rtu.type);
    for (const NetworkSensor& sensor : network.sensors())
        HostDefineSensor(sensor.id, sensor.rtuId, sensor.dataType, sensor.name);
}

HuxSample HostSample(const ReplaySample& sample, const CDateTime& time)
{
    HuxSample record{};
    record.sensorId = sample.sensorId;
    record.flagWord = sample.flagWord;
    record.time = time;
    record.value = sample.value;
    record.stateWord = sample.stateWord;
    return record;
}

// A sample enters its sensor's history once the host has delivered it, that
// is right after SaveRTDB has returned for its batch. The plug-in's worker
// takes the batch later (its passes are a second apart) and then asks for
// the latest reading strictly before each sample's time: by then the
// history may hold this and later samples as well, which that question
// leaves out, so the answer is still the reading delivered before. Storing
// before the call instead would put a sample into the history before the
// plug-in has it, so that whatever the plug-in asks during SaveRTDB could
// already see the sample it is being handed.
void FeedBatch(const PluginExports& plugin, const ReplayBatch& batch)
{
    OwnedSampleBatch hostBatch(batch.rtuId, batch.kind, batch.time);
    for (const ReplaySample& sample : batch.samples) hostBatch.Append(HostSample(sample, batch.time));
    plugin.SaveRTDB(&hostBatch.batch());
    for (const ReplaySample& sample : batch.samples) HostStoreReading(sample.sensorId, batch.time, sample.value);
}

constexpr int kHourlyWorkMinute = 10;

// Pauses once per clock hour, at the first batch from minute 10 on.
class HourPause {
public:
    explicit HourPause(double seconds) : m_seconds(seconds) {}

    void At(const CDateTime& time)
    {
        if (m_seconds <= 0 || time.GetMinute() < kHourlyWorkMinute) return;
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
    ConfigureHost(options);
    DefineNetwork(network);
    LoadedPlugin plugin(options.pluginPath);
    const PluginExports& exports = plugin.exports();
    exports.HUXLibInit();
    ReplaySummary summary;
    HourPause hourPause(options.followClock ? options.hourPauseSeconds : 0.0);
    for (const ReplayBatch& batch : batches) {
        if (options.followClock) {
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
