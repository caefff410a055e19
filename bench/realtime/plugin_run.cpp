#include "bench/realtime/plugin_run.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "bench/realtime/cell_watch.h"
#include "host/plugin_exports.h"
#include "huxhost/host_control.h"
#include "tests/support/host_log.h"
#include "tests/support/settings_file.h"
#include "tests/support/sql_connection.h"

namespace rtbench {
namespace {

using Clock = std::chrono::steady_clock;

// The purge thread's one pass (five seconds after start) lies before the
// measured samples.
constexpr auto kPurgeSettled = std::chrono::milliseconds(6000);
// Fine while waiting for the warm-up's last row, so that the workload is
// handed over right after that pass; coarse while the worker drains, so as
// not to weigh on the database being measured (the statement clock gives
// the times). With a poll every 20 ms the plug-in's SQLite runs came out
// about a tenth slower against the baselines, which nobody polls.
constexpr auto kSyncPollInterval = std::chrono::milliseconds(1);
constexpr auto kDrainPollInterval = std::chrono::milliseconds(250);
constexpr const char* kErrorMark = "Error";

double Nanoseconds(Clock::duration span)
{
    return std::chrono::duration<double, std::nano>(span).count();
}

void WriteSettingsFile(const ExternalDatabase& database, bool testData)
{
    huxtest::SettingsFile settings = huxtest::SettingsFileFor(database, kBenchDatabaseType);
    settings.testData = testData;
    settings.errorData = true;
    huxtest::WriteSettingsFile(settings);
}

void Hand(const OwnedSampleBatch& batch)
{
    SaveRTDB(const_cast<HuxSampleBatch*>(&batch.batch()));
}

double TimedHand(const OwnedSampleBatch& batch)
{
    const auto before = Clock::now();
    Hand(batch);
    return Nanoseconds(Clock::now() - before);
}

void SpinFor(int microseconds)
{
    const auto until = Clock::now() + std::chrono::microseconds(microseconds);
    while (Clock::now() < until) {}
}

class Run {
public:
    Run(const std::string& name, const Workload& workload, const PluginRunOptions& options, ExternalDatabase& database,
        PluginRunResult& result)
        : m_name(name),
          m_workload(workload),
          m_options(options),
          m_database(database),
          m_result(result),
          m_poller(database.ConnectionString(), true)
    {}

    bool WarmUp()
    {
        const auto started = Clock::now();
        const auto& batches = m_workload.WarmUpBatches();
        for (size_t i = 0; i + 1 < batches.size(); ++i) Hand(*batches[i]);
        std::this_thread::sleep_until(started + kPurgeSettled);
        // The last warm-up batch is written alone, so a pass has just ended
        // when its row appears: the next one takes the whole workload.
        Hand(*batches.back());
        Clock::time_point seen;
        return Expect(
            WaitForCell(m_poller, CellQuery(m_database, m_workload.LastWarmUpCell()), seen, kSyncPollInterval),
            "the warm-up samples never reached the external database");
    }

    bool Measure()
    {
        ArmStatementClock(m_name);
        for (const auto& batch : m_workload.Batches()) m_result.saveIdleNs.push_back(TimedHand(*batch));
        const auto handedOver = Clock::now();
        const std::string lastQuery = CellQuery(m_database, m_workload.LastCell());
        TimeCallsWhileDraining(lastQuery);
        Clock::time_point seen;
        const bool written = WaitForCell(m_poller, lastQuery, seen, kDrainPollInterval);
        const StatementSpan span = StopStatementClock();
        if (!Expect(written, "the last sample never reached the external database")) return false;
        if (!Expect(span.first >= handedOver, "a pass began while the workload was being handed over")) return false;
        static_cast<DrainFigures&>(m_result) = DrainFiguresOf(span);
        return true;
    }

private:
    // From the drain's first statement until its last sample is written
    // (or the calls run out): every timed call meets a worker that takes the
    // queue while it writes. A drain that never began counts no call as made
    // while draining.
    void TimeCallsWhileDraining(const std::string& lastQuery)
    {
        if (m_options.timedSaveCalls <= 0 || !DrainBegan()) return;
        auto nextLook = Clock::now() + kDrainPollInterval;
        for (int i = 0; i < m_options.timedSaveCalls; ++i) {
            const std::unique_ptr<OwnedSampleBatch> batch = m_workload.TestDataBatch(i);
            m_result.saveDrainingNs.push_back(TimedHand(*batch));
            SpinFor(m_options.pauseBetweenCallsUs);
            if (Clock::now() < nextLook) continue;
            if (QueryNumber(m_poller, lastQuery) > 0) break;
            nextLook = Clock::now() + kDrainPollInterval;
        }
        m_result.saveCallsWhileDraining = static_cast<int>(m_result.saveDrainingNs.size());
    }

    static bool DrainBegan()
    {
        const auto bound = Clock::now() + kDrainStartBound;
        while (ClockedStatements() == 0 && Clock::now() < bound) std::this_thread::yield();
        return ClockedStatements() > 0;
    }

    bool Expect(bool condition, const std::string& error)
    {
        if (!condition) m_result.error = error;
        return condition;
    }

    const std::string m_name;
    const Workload& m_workload;
    const PluginRunOptions& m_options;
    ExternalDatabase& m_database;
    PluginRunResult& m_result;
    huxtest::SqlConnection m_poller;
};

}  // namespace

std::map<std::string, long long> CountRows(const ExternalDatabase& database, const Workload& workload)
{
    huxtest::SqlConnection connection(database.ConnectionString(), true);
    std::map<std::string, long long> rows;
    for (const auto& [table, expected] : workload.ExpectedRows())
        rows[table] = QueryNumber(connection, "SELECT COUNT(*) FROM " + database.Table(table));
    return rows;
}

std::string MissingRows(const Workload& workload, const std::map<std::string, long long>& rows)
{
    for (const auto& [table, expected] : workload.ExpectedRows()) {
        const auto found = rows.find(table);
        const long long count = found == rows.end() ? -1 : found->second;
        if (count != expected)
            return table + " holds " + std::to_string(count) + " rows, " + std::to_string(expected) + " expected";
    }
    return {};
}

PluginRunResult RunThroughPlugin(BenchFolder& folder, const Workload& workload, const PluginRunOptions& options,
                                 const std::string& name)
{
    PluginRunResult result;
    folder.EnterRun(name);
    result.dataSource = "SL323_" + name;
    ExternalDatabase database(options.engine, kBenchDatabaseType, result.dataSource, ExternalDatabaseOptions());
    if (!database.ok()) {
        result.error = database.error();
        return result;
    }
    result.owner = database.OwnerPrefix();
    WriteSettingsFile(database, options.timedSaveCalls == 0);
    HostSetClock(kRunClockAtStart);
    workload.DefineInHost();
    if (options.record) StartRecording();
    HUXLibInit();
    HostSetClock(kRunClockAtStart + kRunClockAdvance);
    {
        Run run(name, workload, options, database, result);
        if (run.WarmUp()) {
            result.warmUpStatements = TakeRecorded();
            run.Measure();
            result.measuredStatements = TakeRecorded();
        }
    }
    HUXLibExit();
    StopRecording();
    result.rows = CountRows(database, workload);
    result.errorLogLines = huxtest::HostLogLinesWith(kErrorMark).size();
    return result;
}

}  // namespace rtbench
