/*
 * Builds the fixtures for the realtime export tests: a work directory under a fixed host clock, an
 * external database the settings point at, and an export thread fed with sample batches. Each
 * SetUp calls its parent's first and each TearDown calls it last, so the thread is gone before the
 * database and the directory are. A test queues batches, waits for the thread to complete its
 * passes, and then reads back external rows, a station's local file or the host log.
 */
#include "tests/sl323/realtime_fixture.h"

#include <cstdlib>
#include <sstream>

#include "core/plugin_state.h"
#include "core/station_keys.h"
#include "core/type_registration.h"
#include "localcache/station_databases.h"
#include "mapping/station_code_map.h"
#include "huxhost/host_control.h"
#include "localcache/save_his_data.h"
#include "realtime/dispatcher.h"
#include "sl323/ext_db.h"
#include "sl323/ext_db_testing.h"

namespace sl323test {

CDateTime StartTime()
{
    return CDateTime(2010, 6, 1, 8, 0, 0);
}

CDateTime MinutesAfterStart(int minutes, int seconds)
{
    // The span takes days, hours, minutes and seconds, so (5, 30) gives 08:05:30.
    return StartTime() + CDateTimeSpan(0, 0, minutes, seconds);
}

HuxSample MakeSample(int sensorId, const CDateTime& time, float value, int32_t stateWord, int32_t flagWord)
{
    HuxSample sample{};
    sample.sensorId = sensorId;
    sample.time = time;
    sample.value = value;
    sample.stateWord = stateWord;
    sample.flagWord = flagWord;
    return sample;
}

std::unique_ptr<OwnedSampleBatch> MakeBatch(int rtuId, std::initializer_list<HuxSample> samples, int32_t kind)
{
    // The batch itself is stamped with StartTime(), whatever the times of its samples.
    auto batch = std::make_unique<OwnedSampleBatch>(rtuId, kind, StartTime());
    for (const HuxSample& sample : samples) batch->Append(sample);
    return batch;
}

double Number(const std::string& text)
{
    // Text that does not start with a number reads as 0, so compare the text itself where 0 and a
    // missing value must differ.
    return std::strtod(text.c_str(), nullptr);
}

void ExportTest::SetUp()
{
    huxtest::WorkDirTest::SetUp();
    RecordWorkingDirectory();
    HostSetClock(StartTime());
    ResetExtDBForTesting();
}

void ExportTest::TearDown()
{
    // The plugin's global state is reset while m_db still exists; the database goes after it and
    // the work directory last.
    ResetExtDBForTesting();
    ReleaseRegistry();
    ResetSettings();
    m_db.reset();
    huxtest::WorkDirTest::TearDown();
}

void ExportTest::UseDatabase(huxtest::Engine engine, int type, const std::string& dataSource)
{
    // Assigning alone would construct the new database before destroying the old one; the explicit
    // reset keeps the two from existing at once.
    m_db.reset();
    m_db = std::make_unique<huxtest::Sl323Database>(engine, type, dataSource);
    // Starts from default settings, not the current ones, so flags set earlier by SetFlags are
    // lost: call SetFlags after UseDatabase.
    SettingsValues values;
    values.sourceName = dataSource;
    values.preName = m_db->OwnerPrefix();
    values.type = type;
    ReplaceSettings(values);
}

void ExportTest::SetFlags(bool testData, bool errorData)
{
    SettingsValues values = CurrentSettings();
    values.testData = testData;
    values.errorData = errorData;
    ReplaceSettings(values);
}

std::vector<huxtest::Row> ExportTest::ExternalRows(const std::string& table, const std::string& columns,
                                                   const std::string& stcd)
{
    return m_db->Query("SELECT " + columns + " FROM " + m_db->Table(table) + " WHERE STCD='" + stcd +
                       "' ORDER BY TM");
}

size_t ExportTest::ExternalRowCount(const std::string& table)
{
    const std::vector<huxtest::Row> rows = m_db->Query("SELECT COUNT(*) FROM " + m_db->Table(table));
    return rows.empty() ? 0 : static_cast<size_t>(Number(rows[0][0]));
}

std::string ExportTest::LocalFilePath(const std::string& stationKey) const
{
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
    // SQLite creates a missing file when it is opened, so without this check a mere look would
    // make the file that LocalFileExists tests for.
    if (!LocalFileExists(stationKey)) return {};
    huxtest::SqlConnection local("Driver=SQLite3;Database=" + LocalFilePath(stationKey) + ";");
    return local.Query("SELECT " + columns + " FROM " + table + " ORDER BY TM");
}

size_t ExportTest::LogLinesWith(const std::string& text) const
{
    std::istringstream log(HostReadLog());
    size_t count = 0;
    for (std::string line; std::getline(log, line);) {
        // Counts lines, not occurrences: a line holding the text twice adds one.
        if (line.find(text) != std::string::npos) ++count;
    }
    return count;
}

void EngineTest::SetUp()
{
    ExportTest::SetUp();
    if (GetParam() == huxtest::Engine::postgresql) HUX_REQUIRE_POSTGRES();
}

void ThreadExportTest::SetUp()
{
    EngineTest::SetUp();
    // A skip or fatal failure in the parent's SetUp only returns from that function, so it has to
    // be checked again here before a database is opened.
    if (IsSkipped() || HasFatalFailure()) return;
    UseDatabase(GetParam());
    HostDefineRTU(kRiverRtu, "river", kRtuRiver);
    HostDefineSensor(kRiverLevelSensor, kRiverRtu, kDataWaterLevel);
}

void ThreadExportTest::TearDown()
{
    // TearDown also runs after a skipped SetUp or in a test that started no thread, when m_thread
    // is still null.
    if (m_thread) m_thread->StopExtDBThread();
    m_thread.reset();
    EngineTest::TearDown();
}

CExtDBThread& ThreadExportTest::CreateSuspended()
{
    // The thread does no work until ResumeThread, which lets a test queue batches ahead of the
    // first pass.
    m_thread = std::make_unique<CExtDBThread>();
    m_thread->CreateThread();
    return *m_thread;
}

CExtDBThread& ThreadExportTest::Start()
{
    CreateSuspended().ResumeThread();
    return *m_thread;
}

void ThreadExportTest::Queue(const std::unique_ptr<OwnedSampleBatch>& batch)
{
    m_thread->QueueBatch(batch->batch());
}

void ThreadExportTest::WaitForQueueToPass()
{
    // A pass may already be under way when a batch is queued, and its end proves nothing about
    // that batch. With 7 passes done and the eighth running, the target of 9 includes one pass
    // begun after the call. The thread must have been resumed, or the count never moves.
    const uint64_t target = m_thread->CompletedPasses() + 2;
    ASSERT_TRUE(huxtest::WaitUntil([&] { return m_thread->CompletedPasses() >= target; }, 30));
}

bool ThreadExportTest::Connected()
{
    std::lock_guard lock(PluginLock());
    return ExtDBConnection() != nullptr;
}

std::vector<double> ThreadExportTest::RiverLevels(const std::string& stcd)
{
    std::vector<double> levels;
    for (const huxtest::Row& row : ExternalRows("ST_RIVER_R", "Z", stcd)) levels.push_back(Number(row[0]));
    return levels;
}

std::string EngineCaseName(const ::testing::TestParamInfo<huxtest::Engine>& info)
{
    return huxtest::EngineName(info.param);
}

}  // namespace sl323test
