/*
 * Starts the plug-in on a prepared folder, drives it through the measured parts and gathers the
 * figures. Run::Write is the common path: it arms the statement clock, hands the batches over and
 * polls the external database until the list's last cell is there. The times come from the
 * plug-in's statements, not from the poll. If the first pass or the steps fail, the purge parts
 * are skipped, yet the plug-in is still shut down.
 */
#include "bench/scale/scale_run.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "bench/realtime/cell_watch.h"
#include "bench/realtime/external_database.h"
#include "bench/realtime/statement_recorder.h"
#include "bench/scale/open_files.h"
#include "bench/scale/scale_network.h"
#include "core/settings.h"
#include "host/plugin_exports.h"
#include "huxhost/host_control.h"
#include "localcache/purge_thread.h"
#include "localcache/station_connections.h"
#include "tests/support/host_log.h"
#include "tests/support/settings_file.h"

namespace scalebench {
namespace {

using Clock = std::chrono::steady_clock;

const CDateTime kClock(2010, 6, 10, 8, 0, 0);
// The purge thread's first pass, five seconds after start, finds the
// station database map still empty: the stations enter the host after it.
constexpr auto kPurgeSettled = std::chrono::milliseconds(6000);
constexpr auto kPollInterval = std::chrono::milliseconds(100);
// A first pass makes a file for every station: on a disk that has just
// removed thousands of files (a run that reconnected at every batch)
// making one has taken 50 ms.
constexpr auto kLeastWait = std::chrono::seconds(300);
constexpr auto kWaitPerStation = std::chrono::milliseconds(100);
constexpr const char* kErrorMark = "Error";

double Seconds(Clock::duration span)
{
    return std::chrono::duration<double>(span).count();
}

// From the first statement to the last, so the poll's delay in noticing the last cell, up to one
// kPollInterval, stays out.
double SpanSeconds(const rtbench::StatementSpan& span)
{
    return Seconds(span.last - span.first);
}

// The batches remain the network's: they are read again after the hand-over, and in RunScale the
// network outlives HUXLibExit.
void Hand(const std::vector<std::unique_ptr<OwnedSampleBatch>>& batches)
{
    for (const auto& batch : batches) SaveRTDB(const_cast<HuxSampleBatch*>(&batch->batch()));
}

// Without a setting the variable is removed, so a value inherited from the caller's environment
// cannot stand in for the default.
void UseConnectionSetting(const std::optional<size_t>& setting)
{
    if (setting)
        setenv(kStationConnectionsVariable, std::to_string(*setting).c_str(), 1);
    else
        unsetenv(kStationConnectionsVariable);
}

// Holds references to the network, the database and the figures, which must outlive it, and a
// connection of its own for polling.
class Run {
public:
    Run(const ScaleNetwork& network, rtbench::ExternalDatabase& database, ScaleFigures& figures)
        : m_network(network), m_database(database), m_figures(figures), m_poller(database.ConnectionString(), true)
    {}

    bool Write(const std::vector<std::unique_ptr<OwnedSampleBatch>>& batches, const rtbench::ExternalCell& last,
               rtbench::StatementSpan& span)
    {
        // Armed before the hand-over, or the first statements could be missed. The clock is
        // stopped after a timeout too, so that it does not run on into a later part.
        rtbench::ArmStatementClock("scale");
        Hand(batches);
        Clock::time_point seen;
        const bool written =
            rtbench::WaitForCell(m_poller, rtbench::CellQuery(m_database, last), seen, kPollInterval, Timeout());
        span = rtbench::StopStatementClock();
        if (!written) m_figures.error = "the last sample never reached the external database";
        return written;
    }

    bool Write(const std::vector<std::unique_ptr<OwnedSampleBatch>>& batches, rtbench::StatementSpan& span)
    {
        return Write(batches, m_network.LastCell(batches), span);
    }

    bool FirstPassAndSteps()
    {
        // Watches the first pass and the steps only, as it ends with this method. After an early
        // return its figures stay at 0.
        const OpenFileWatch watch;
        rtbench::StatementSpan span;
        if (!Write(m_network.FirstPass(), span)) return false;
        m_figures.firstPassSeconds = SpanSeconds(span);
        m_figures.firstPassSamples = static_cast<int>(m_network.FirstPass().size()) * kSensorsPerStation;
        if (!Write(m_network.Steps(0), span)) return false;
        m_figures.stepSeconds = SpanSeconds(span);
        m_figures.stepSamples = m_network.StepSamples(0);
        // The second Write has replaced the span, so this pause belongs to the steps and not to
        // the first pass.
        m_figures.longestPauseAlone = Seconds(span.longestPause);
        m_figures.mostOpenFiles = watch.Most();
        m_figures.mostResident = watch.MostResidentKiB();
        m_figures.peakConnections = TheStationConnections().PeakOpenCount();
        return true;
    }

    // A pass as the purge thread runs it.
    void Purge()
    {
        const auto started = Clock::now();
        PurgeStations([] { return false; });
        m_figures.purgeSeconds = Seconds(Clock::now() - started);
    }

    // The real-time thread writes the second part of the steps while this
    // thread purges every station once more.
    bool StepsBesidePurge()
    {
        const auto& batches = m_network.Steps(1);
        rtbench::ArmStatementClock("beside purge");
        // The hand-over comes first so that the writer has work while the purge runs; the purge
        // blocks this thread, and in the other order it would be over before a batch arrived.
        Hand(batches);
        PurgeStations([] { return false; });
        Clock::time_point seen;
        const bool written = rtbench::WaitForCell(m_poller, rtbench::CellQuery(m_database, m_network.LastCell(batches)),
                                                  seen, kPollInterval, Timeout());
        const rtbench::StatementSpan span = rtbench::StopStatementClock();
        m_figures.longestPauseBesidePurge = Seconds(span.longestPause);
        if (!written) m_figures.error = "the steps beside the purge never reached the external database";
        return written;
    }

private:
    // 10 stations give 300 + 1 = 301 s, 3000 give 600 s; the cast drops fractions of a second, so
    // 5 stations add nothing.
    std::chrono::seconds Timeout() const
    {
        return kLeastWait + std::chrono::duration_cast<std::chrono::seconds>(kWaitPerStation * m_network.Stations());
    }

    const ScaleNetwork& m_network;
    rtbench::ExternalDatabase& m_database;
    ScaleFigures& m_figures;
    huxtest::SqlConnection m_poller;
};

}  // namespace

ScaleFigures RunScale(rtbench::BenchFolder& folder, const ScaleRunOptions& options)
{
    ScaleFigures figures;
    // Also the external database's data source name: within ODBC's 32
    // characters.
    const std::string name = "n" + std::to_string(options.stations) + "-b" +
                             (options.connectionSetting ? std::to_string(*options.connectionSetting) : "default");
    folder.EnterRun(name);
    // Must precede the query of the bound and the start of the plug-in, so that both see this
    // run's setting.
    UseConnectionSetting(options.connectionSetting);
    figures.bound = StationConnectionBound();
    // With 10 stations and no setting the name is SL323_n10-bdefault, 18 characters.
    rtbench::ExternalDatabase database(huxtest::Engine::sqlite, rtbench::kBenchDatabaseType, "SL323_" + name,
                                       rtbench::ExternalDatabaseOptions());
    if (!database.ok()) {
        figures.error = database.error();
        return figures;
    }
    huxtest::SettingsFile settings = huxtest::SettingsFileFor(database, rtbench::kBenchDatabaseType);
    settings.testData = true;
    settings.errorData = true;
    huxtest::WriteSettingsFile(settings);
    const ScaleNetwork network(options.stations, options.steps, kClock, options.firstRtuId);
    // The network's times are reckoned from the same kClock; the host has to agree, or the first
    // pass would not be 400 days old to it.
    HostSetClock(kClock);
    // This thread polls and purges by itself; its statements must not count as the real-time
    // thread's.
    rtbench::LeaveThreadOutOfStatementClock();
    // Taken before the plug-in starts but after the external database is set up, so what that
    // holds open belongs to the baseline.
    figures.filesBefore = OpenFileCount();
    figures.residentBefore = ResidentKiB();
    HUXLibInit();
    std::this_thread::sleep_for(kPurgeSettled);
    network.DefineInHost();
    // Makes the peak cover the first pass and the steps alone, without connections opened earlier.
    TheStationConnections().ResetPeak();
    {
        // The inner scope closes the polling connection before HUXLibExit.
        Run run(network, database, figures);
        if (run.FirstPassAndSteps()) {
            run.Purge();
            // The result can be dropped, since a failure has already left its message in the
            // figures.
            run.StepsBesidePurge();
        }
    }
    HUXLibExit();
    UseConnectionSetting(std::nullopt);
    // Counted after the shutdown, so errors logged while stopping are included; a message from an
    // earlier part takes precedence.
    const size_t errors = huxtest::HostLogLinesWith(kErrorMark).size();
    if (figures.error.empty() && errors > 0) figures.error = std::to_string(errors) + " error lines in the host log";
    return figures;
}

}  // namespace scalebench
