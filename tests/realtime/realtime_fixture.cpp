/*
 * Prepares and drives tests of the real-time export, and reads back what was written on both
 * sides. Set-up runs from the base outwards: work directory and host clock, then the engine
 * requirement, then the database, the river station and the thread. A test creates the thread,
 * queues batches, waits for passes to complete, and then compares external rows with those of the
 * local cache file. Teardown goes the other way, stopping the thread before the fixtures under it.
 */
#include "tests/realtime/realtime_fixture.h"

#include "core/plugin_state.h"
#include "core/settings.h"
#include "core/type_registration.h"
#include "huxhost/host_control.h"
#include "localcache/save_his_data.h"
#include "sl323/ext_db.h"
#include "tests/support/files.h"
#include "tests/support/sql_connection.h"

namespace realtimetest {
namespace {

// Two passes of the thread, a second apart, on a loaded machine.
constexpr auto kPassesBound = huxtest::kWaitBound * 3;

}  // namespace

CDateTime StartTime()
{
    return CDateTime(2010, 6, 1, 8, 0, 0);
}

// Counts from 08:00:00, so MinutesAfterStart(5) is 08:05:00 on the same day.
CDateTime MinutesAfterStart(int minutes, int seconds)
{
    return StartTime() + CDateTimeSpan(0, 0, minutes, seconds);
}

void ExportTest::SetUp()
{
    huxtest::PluginWorkDirTest::SetUp();
    HostSetClock(StartTime());
}

void ExportTest::SetFlags(bool testData, bool errorData)
{
    // Starts from the current settings, because ReplaceSettings takes a whole set and the other
    // values must stay as they are.
    SettingsValues values = CurrentSettings();
    values.testData = testData;
    values.errorData = errorData;
    ReplaceSettings(values);
}

std::vector<huxtest::Row> ExportTest::ExternalRows(const std::string& table, const std::string& columns,
                                                   const std::string& stcd)
{
    return Db().Query("SELECT " + columns + " FROM " + Db().Table(table) + " WHERE STCD=" + huxtest::SqlLiteral(stcd) +
                      " ORDER BY TM");
}

size_t ExportTest::ExternalRowCount(const std::string& table)
{
    const std::vector<huxtest::Row> rows = Db().Query("SELECT COUNT(*) FROM " + Db().Table(table));
    // A query that returns no row counts as 0, just like an empty table.
    return rows.empty() ? 0 : static_cast<size_t>(Number(rows[0][0]));
}

std::string ExportTest::LocalFilePath(const std::string& stationKey) const
{
    // The path comes from the plug-in's own class, so the tests look where that class places the
    // station's file.
    CSaveHisData station;
    station.SetStationCode(stationKey);
    return station.DatabaseFilePath();
}

bool ExportTest::LocalFileExists(const std::string& stationKey) const
{
    return huxtest::FileExists(LocalFilePath(stationKey));
}

std::vector<huxtest::Row> ExportTest::LocalRows(const std::string& stationKey, const std::string& table,
                                                const std::string& columns)
{
    if (!LocalFileExists(stationKey)) return {};
    return huxtest::QuerySqliteFile(LocalFilePath(stationKey), "SELECT " + columns + " FROM " + table + " ORDER BY TM");
}

void EngineTest::SetUp()
{
    ExportTest::SetUp();
    HUX_REQUIRE_ENGINE(GetParam());
}

void ThreadExportTest::SetUp()
{
    EngineTest::SetUp();
    // A skip or fatal failure in the parent's SetUp returns only from that function, so it is
    // checked again here before a database is used.
    if (IsSkipped() || HasFatalFailure()) return;
    UseDatabase(GetParam());
    huxtest::DefineStation(kRiverRtu, kRtuRiver, kRiverLevelSensor, kDataWaterLevel, "river");
}

void ThreadExportTest::TearDown()
{
    // The pointer is null when the test was skipped or never created a thread.
    if (m_thread) m_thread->StopExtDBThread();
    m_thread.reset();
    EngineTest::TearDown();
}

CExtDBThread& ThreadExportTest::CreateSuspended()
{
    m_thread = std::make_unique<CExtDBThread>();
    m_thread->CreateThread();
    return *m_thread;
}

CExtDBThread& ThreadExportTest::Start()
{
    CreateSuspended().ResumeThread();
    return *m_thread;
}

// Needs CreateSuspended or Start first, since either one makes the thread object.
void ThreadExportTest::Queue(const std::unique_ptr<OwnedSampleBatch>& batch)
{
    m_thread->QueueBatch(batch->batch());
}

void ThreadExportTest::WaitForQueueToPass()
{
    // A pass already running may have taken its batches before the latest was queued. With 7
    // passes completed, the 8th may miss it, but the 9th starts later, so 9 is awaited.
    const uint64_t target = m_thread->CompletedPasses() + 2;
    ASSERT_TRUE(huxtest::WaitUntil([&] { return m_thread->CompletedPasses() >= target; }, kPassesBound,
                                   [&] {
                                       return std::to_string(m_thread->CompletedPasses()) + " passes completed, " +
                                              std::to_string(target) + " awaited";
                                   }));
}

bool ThreadExportTest::Connected()
{
    // A pass holds this lock until it ends, so the answer may wait for one.
    std::lock_guard lock(ExtDBLock());
    return ExtDBConnection() != nullptr;
}

std::vector<double> ThreadExportTest::RiverLevels(const std::string& stcd)
{
    std::vector<double> levels;
    for (const huxtest::Row& row : ExternalRows("ST_RIVER_R", "Z", stcd)) levels.push_back(Number(row[0]));
    return levels;
}

}  // namespace realtimetest
