// The purge: the cut-off, which rows and tables one station's purge removes,
// and the thread's passes over the station database map.

#include <memory>
#include <string>

#include "core/sql_text.h"
#include "core/station_keys.h"
#include "core/type_registration.h"
#include "huxhost/host_control.h"
#include "localcache/purge_thread.h"
#include "localcache/station_databases.h"
#include "mapping/station_code_map.h"
#include "odbc/access_lock.h"
#include "realtime/dispatcher.h"
#include "tests/localcache/local_cache_fixture.h"
#include "tests/support/clock_reads.h"
#include "tests/support/files.h"
#include "tests/support/host_log.h"
#include "tests/support/waiting.h"

namespace localcachetest {
namespace {

using huxtest::Row;
using Rows = std::vector<Row>;

// The first pass comes one wait of the thread after its start, each
// further one a wait after the day changed.
constexpr auto kPassBound = std::chrono::milliseconds(kPurgeWaitMs) + huxtest::kWaitBound;

struct CutOffCase {
    CDateTime now;
    const char* cutOff;
};

// The span is 365 days, not a calendar year. From 2012-03-01 it reaches back over 29 February 2012
// and ends on 2011-03-02; from 2013-03-01 it contains no leap day and ends on 2012-03-01.
const CutOffCase kCutOffCases[] = {
    {CDateTime(2010, 6, 15, 0, 0, 0), "2009-06-15 00:00:00"},
    {CDateTime(2010, 6, 15, 13, 45, 10), "2009-06-15 00:00:00"},
    {CDateTime(2010, 6, 15, 23, 59, 59), "2009-06-15 00:00:00"},
    {CDateTime(2012, 3, 1, 0, 0, 1), "2011-03-02 00:00:00"},
    {CDateTime(2012, 3, 1, 18, 30, 0), "2011-03-02 00:00:00"},
    {CDateTime(2013, 3, 1, 9, 0, 0), "2012-03-01 00:00:00"},
    {CDateTime(2013, 3, 1, 23, 0, 0), "2012-03-01 00:00:00"},
};

TEST(PurgeCutOffTest, TodayAtMidnightLessThreeHundredSixtyFiveDays)
{
    for (const CutOffCase& c : kCutOffCases) {
        SCOPED_TRACE(TimeText(c.now));
        // The time of day is dropped before the days are subtracted, so 00:00:00 and 23:59:59 of
        // one day have the same cut-off.
        EXPECT_EQ(TimeText(PurgeCutOff(c.now)), c.cutOff);
    }
}

struct PurgedColumn {
    int rtuType;
    int dataType;
    const char* table;
};

// Tests below pick entries by position: 1 for the river level, 3 for the upstream pump level, 5
// for kDataFactV. Add new entries at the end, or adjust those indexes.
const PurgedColumn kPurgedColumns[] = {
    {kRtuRiver, kDataRainfall, "ST_PPTN_R"},
    {kRtuRiver, kDataWaterLevel, "ST_RIVER_R"},
    {kRtuReservoir, kDataWaterLevel, "ST_RSVR_R"},
    {kRtuPumpingStation, kDataPumpUpstream, "ST_PUMP_R"},
    {kRtuPumpingStation, kDataPumpDownstream, "ST_PUMP_R"},
    {kRtuRiver, kDataFactV, "ST_V_R"},
    {kRtuSluice, kDataSluiceUpstream, "ST_WAS_R"},
    {kRtuSluice, kDataSluiceDownstream, "ST_WAS_R"},
};

class PurgeTest : public LocalCacheTest {
protected:
    // The cut-off on the base day 2010-06-15 and a second before it.
    const CDateTime m_cutOff{2009, 6, 15, 0, 0, 0};
    const CDateTime m_justBefore{2009, 6, 14, 23, 59, 59};

    // A station holding, in the column's table, a row at the cut-off and one
    // a second earlier (written while TYPE is 1, so ST_V_R is filled too).
    std::unique_ptr<CSaveHisData> StationWithRowsAroundTheCutOff(int rtuId, const PurgedColumn& column)
    {
        const int sensor = DefineSensor(rtuId, column.rtuType, column.dataType);
        auto station = Station(std::to_string(rtuId));
        // Sets TYPE to 1 for the writing only; a test that wants to purge under another TYPE must
        // set it after this call.
        SetSettings(true, 1);
        station->SaveSamples(
            MakeBatch(rtuId, {MakeSample(sensor, m_justBefore, 1.0f), MakeSample(sensor, m_cutOff, 2.0f)})->batch());
        return station;
    }

    // Sorted by time, so that the result can be compared as a list whatever order the rows were
    // stored in.
    Rows Times(const CSaveHisData& station, const char* table)
    {
        return StationRows(station, std::string("SELECT TM FROM ") + table + " ORDER BY TM");
    }
};

TEST_F(PurgeTest, RowAtTheCutOffStaysAndOneASecondEarlierGoes)
{
    int rtuId = 100;
    for (const PurgedColumn& column : kPurgedColumns) {
        SCOPED_TRACE(column.table);
        auto station = StationWithRowsAroundTheCutOff(++rtuId, column);
        // Both rows must be there before the purge; otherwise a row that was never written would
        // pass for a purged one.
        ASSERT_EQ(Times(*station, column.table).size(), 2u);
        // The comparison is strictly "less than": 2009-06-14 23:59:59 goes, 2009-06-15 00:00:00
        // stays.
        station->DeleteOldData();
        EXPECT_EQ(Times(*station, column.table), (Rows{{"2009-06-15 00:00:00"}}));
    }
    EXPECT_TRUE(HostLogLinesWith("Error").empty());
}

// A time of a year below 1000 is cached with four digits, so that it sorts
// before the cut-off and the purge removes it.
TEST_F(PurgeTest, RowOfAYearBelowAThousandIsPurged)
{
    const PurgedColumn& column = kPurgedColumns[1];
    const int sensor = DefineSensor(400, column.rtuType, column.dataType);
    auto station = Station("400");
    SetSettings(true, 1);
    // Unpadded, the year would be written 224, and as text "224-06-01" sorts after "2009-06-15",
    // because the second character 2 is greater than 0. The row would then outlive each purge.
    station->SaveSamples(
        MakeBatch(400, {MakeSample(sensor, CDateTime(224, 6, 1, 8, 0, 0), 1.0f), MakeSample(sensor, m_cutOff, 2.0f)})
            ->batch());
    ASSERT_EQ(Times(*station, column.table), (Rows{{"0224-06-01 08:00:00"}, {"2009-06-15 00:00:00"}}));
    station->DeleteOldData();
    EXPECT_EQ(Times(*station, column.table), (Rows{{"2009-06-15 00:00:00"}}));
    EXPECT_TRUE(huxtest::HostLogLinesWith("Error").empty());
}

// In each round the rows are written under TYPE 1 and purged under the TYPE being tested. With 0
// and 2 the purge leaves ST_V_R alone, so the old row stays and the count is 2.
TEST_F(PurgeTest, FactVRowsArePurgedOnlyWithTypeOne)
{
    const PurgedColumn factV = kPurgedColumns[5];
    for (const int type : {0, 1, 2}) {
        SCOPED_TRACE("TYPE " + std::to_string(type));
        auto station = StationWithRowsAroundTheCutOff(200 + type, factV);
        SetSettings(true, type);
        station->DeleteOldData();
        EXPECT_EQ(Times(*station, "ST_V_R").size(), type == 1 ? 1u : 2u);
    }
}

TEST_F(PurgeTest, FailedDeleteIsLoggedAndTheOtherTablesArePurgedStill)
{
    auto station = StationWithRowsAroundTheCutOff(300, kPurgedColumns[3]);
    {
        // The inner scope ends the test's own connection before the purge opens its work on the
        // same file.
        huxtest::SqlConnection own(huxtest::SqliteFileConnectionString(station->DatabaseFilePath()));
        // With the table gone, the purge's DELETE on it must fail, while the other tables remain
        // in order.
        own.Exec("DROP TABLE ST_RIVER_R");
    }
    station->DeleteOldData();
    // Exactly one line is expected, and it carries the failed statement, so the log tells which
    // table was not purged.
    EXPECT_EQ(HostLogLinesWith(" SL323 SaveLocalData Error: "),
              std::vector<std::string>{
                  " SL323 SaveLocalData Error: DELETE FROM ST_RIVER_R WHERE TM < {ts '2009-06-15 00:00:00'}"});
    // The pump table still lost its old row, so one failing statement does not end the station's
    // purge.
    EXPECT_EQ(Times(*station, "ST_PUMP_R"), (Rows{{"2009-06-15 00:00:00"}}));
}

class PurgeThreadTest : public LocalCacheTest {
protected:
    // Runs also when an assertion has ended a test early with the thread still going. The thread
    // is stopped first, then its object destroyed, and only then does the base class tear down
    // what the thread works on. m_thread is null if the test never called Start.
    void TearDown() override
    {
        if (m_thread) m_thread->StopWorkerThread(kDefaultStopBoundMs);
        m_thread.reset();
        LocalCacheTest::TearDown();
    }

    // The fixture owns the thread object, so the returned reference holds until TearDown. Set the
    // clock and add the stations before this call if the first pass is to see them.
    CDeleteMyDeadData& Start()
    {
        m_thread = std::make_unique<CDeleteMyDeadData>();
        m_thread->CreateThread();
        m_thread->ResumeThread();
        return *m_thread;
    }

    // The map and the test share the station object, so the test can look at its file while the
    // thread works on it. No file is made here.
    std::shared_ptr<CSaveHisData> AddStation(const std::string& key)
    {
        auto station = std::shared_ptr<CSaveHisData>(Station(key));
        AddStationDatabase(key, station);
        return station;
    }

    std::unique_ptr<CDeleteMyDeadData> m_thread;
};

TEST_F(PurgeThreadTest, FirstPassMakesEveryMissingFileOfTheMap)
{
    // The key with a slash shows that a file is made even for a key that could not serve as a file
    // name as it stands.
    const std::vector<std::string> keys = {"1204", "60101500", "a/b"};
    std::vector<std::shared_ptr<CSaveHisData>> stations;
    for (const std::string& key : keys) stations.push_back(AddStation(key));

    CDeleteMyDeadData& thread = Start();
    // Before the first pass the day is -1, which no day of the month equals, so the first wake-up
    // counts as a change of day.
    EXPECT_EQ(thread.LastPurgeDay(), -1);
    // The pass count rises before a pass has finished its stations, so the count alone would let
    // the checks below run too early. The wait therefore also asks for the file of the last
    // station.
    ASSERT_TRUE(huxtest::WaitUntil([&] { return thread.PassCount() == 1 && stations.back()->LocalDBExists(); },
                                   kPassBound,
                                   [&] {
                                       return "pass " + std::to_string(thread.PassCount()) + ", last file " +
                                              (stations.back()->LocalDBExists() ? "made" : "missing");
                                   }));

    EXPECT_EQ(thread.LastPurgeDay(), 15);
    for (const auto& station : stations) {
        EXPECT_TRUE(station->LocalDBExists()) << station->StationCode();
        // A newly made file has all six value tables, though no sample was saved.
        EXPECT_EQ(StationRows(*station, "SELECT count(*) FROM sqlite_master WHERE type = 'table'"), (Rows{{"6"}}));
    }
    EXPECT_TRUE(thread.StopWorkerThread(kDefaultStopBoundMs));
    EXPECT_EQ(thread.GetExitCode(), 0u);
}

TEST_F(PurgeThreadTest, ChangeOfDayGivesExactlyOneFurtherPass)
{
    const int sensor = DefineSensor(1204, kRtuRiver, kDataRainfall);
    auto station = AddStation("1204");
    // Set before the thread starts, so its first pass belongs to the 15th, with ten seconds to go
    // until midnight.
    HostSetClock(CDateTime(2010, 6, 15, 23, 59, 50));
    CDeleteMyDeadData& thread = Start();
    ASSERT_TRUE(huxtest::WaitUntilEqual([&] { return thread.PassCount(); }, 1, kPassBound));

    // Kept by the pass of the 15th, due at the pass of the 16th.
    station->SaveSamples(MakeBatch(1204, {MakeSample(sensor, CDateTime(2009, 6, 15, 12, 0, 0), 1.0f)})->batch());
    // The cut-off moves from 2009-06-15 00:00 to 2009-06-16 00:00, and the row of 2009-06-15 12:00
    // falls behind it.
    HostSetClock(CDateTime(2010, 6, 16, 0, 0, 2));
    ASSERT_TRUE(huxtest::WaitUntilEqual([&] { return thread.PassCount(); }, 2, kPassBound));
    EXPECT_EQ(thread.LastPurgeDay(), 16);
    // Waits for the row to go, since the count of 2 may be seen while the second pass is still at
    // work.
    ASSERT_TRUE(huxtest::WaitUntilEqual([&] { return StationRows(*station, "SELECT TM FROM ST_PPTN_R"); }, Rows{}));

    // Later the same day: the thread's next wake-up reads the clock, and
    // purges no more. Once the thread has ended, that wake-up is over.
    HostSetClock(CDateTime(2010, 6, 16, 9, 0, 0));
    const auto reads = [&] { return huxtest::ClockReadsBy(thread.SystemThreadId()); };
    // Taken after the clock was set to 09:00, so any read counted beyond it sees the later time of
    // the same day.
    const uint64_t readsBefore = reads();
    ASSERT_TRUE(huxtest::WaitUntil([&] { return reads() > readsBefore; }, kPassBound,
                                   [&] { return "the thread read the clock " + std::to_string(reads()) + " times"; }));
    EXPECT_TRUE(thread.StopWorkerThread(kDefaultStopBoundMs));
    EXPECT_EQ(thread.PassCount(), 2);
}

TEST_F(PurgeThreadTest, StopDuringAPassEndsItAfterTheStationBeingPurged)
{
    const std::vector<std::string> keys = {"1", "2", "3", "4"};
    std::vector<std::shared_ptr<CSaveHisData>> stations;
    for (const std::string& key : keys) stations.push_back(AddStation(key));

    CDeleteMyDeadData* thread = nullptr;
    {
        // Holding the Access lock keeps the pass inside its first station.
        const odbc::AccessLock hold;
        thread = &Start();
        ASSERT_TRUE(huxtest::WaitUntilEqual([&] { return thread->PassCount(); }, 1, kPassBound));
        // Only signals the stop and does not wait, because the thread cannot finish while this
        // scope holds the lock. The event is set before the lock is released, so it is already
        // there when the first station is done.
        thread->StopEvent().Set();
    }
    EXPECT_TRUE(thread->WaitForEnd(30000));

    size_t made = 0;
    for (const auto& station : stations) made += station->LocalDBExists() ? 1 : 0;
    // The station in progress is completed and gets its file; the other three are not begun.
    EXPECT_EQ(made, 1u);
}

// The thread is stopped during its first wait. No pass is counted, and the station in the map gets
// no file, so the stop cuts the wait short without purging first.
TEST_F(PurgeThreadTest, StopBeforeTheFirstPassEndsTheThreadAtOnce)
{
    AddStation("1204");
    CDeleteMyDeadData& thread = Start();
    EXPECT_TRUE(thread.StopWorkerThread(kDefaultStopBoundMs));
    EXPECT_EQ(thread.PassCount(), 0);
    EXPECT_FALSE(huxtest::FileExists(SlDataPath("SL_1204.MDB")));
}

}  // namespace
}  // namespace localcachetest
