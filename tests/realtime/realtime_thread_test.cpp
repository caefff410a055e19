// The real-time export thread: what it dispatches, in which order, from
// which copy, and when it closes the external connection.

#include <memory>

#include "core/station_keys.h"
#include "core/type_registration.h"
#include "huxhost/host_control.h"
#include "localcache/station_databases.h"
#include "mapping/station_code_map.h"
#include "realtime/dispatcher.h"
#include "realtime/intake_journal.h"
#include "sl323/ext_db.h"
#include "tests/realtime/realtime_fixture.h"

namespace realtimetest {
namespace {

using huxtest::Engine;

using RealtimeThreadTest = ThreadExportTest;

// Each case has an RTU of its own, so a row, station database or cache file found afterwards can
// be traced to exactly one batch.
TEST_P(RealtimeThreadTest, TestBatchesFollowTheTestDataFlagOtherKindsAlwaysPass)
{
    struct Case {
        int rtuId;
        int32_t kind;
        // The state of the test-data flag under which the batch is queued; `written` is the
        // outcome expected in both stores.
        bool testData;
        bool written;
    };
    const Case cases[] = {
        {2001, kTestDataBatchKind, false, false}, {2002, 0, false, true}, {2003, 5, false, true},
        {2004, kTestDataBatchKind, true, true},   {2005, 1, true, true},
    };
    Start();
    for (bool testData : {false, true}) {
        SetFlags(testData, false);
        for (const Case& c : cases) {
            // Cases of the other flag state wait for their own round: 2001 to 2003 go out with the
            // flag off, 2004 and 2005 with it on.
            if (c.testData != testData) continue;
            HostDefineRTU(c.rtuId, "river", kRtuRiver);
            HostDefineSensor(c.rtuId * 100, c.rtuId, kDataWaterLevel);
            Queue(MakeBatch(c.rtuId, {MakeSample(c.rtuId * 100, StartTime(), 1.5f)}, c.kind));
        }
        // The round must be dispatched before the flag changes. Otherwise batch 2001 could still
        // be queued when the flag turns on, and would then be written.
        WaitForQueueToPass();
    }
    for (const Case& c : cases) {
        const std::string key = std::to_string(c.rtuId);
        SCOPED_TRACE("RTU " + key);
        EXPECT_EQ(ExternalRows("ST_RIVER_R", "Z", key).size(), c.written ? 1u : 0u);
        EXPECT_EQ(LocalRows(key, "ST_RIVER_R", "Z").size(), c.written ? 1u : 0u);
        EXPECT_EQ(FindStationDatabase(key) != nullptr, c.written);
        EXPECT_EQ(LocalFileExists(key), c.written);
    }
}

TEST_P(RealtimeThreadTest, BatchWithoutSamplesStillReachesTheLocalCache)
{
    constexpr int kSluiceRtu = 3001;
    HostDefineRTU(kSluiceRtu, "sluice", kRtuSluice);
    Start();
    // With no sample there is no row to look for, so the station database and its file are the
    // evidence that the batch was dispatched.
    Queue(MakeBatch(kSluiceRtu, {}));
    WaitForQueueToPass();
    EXPECT_NE(FindStationDatabase("3001"), nullptr);
    EXPECT_TRUE(LocalFileExists("3001"));
}

// Same station and time throughout: each later write updates the row, so
// the values left show the order in which batches and samples were written.
TEST_P(RealtimeThreadTest, BatchesInQueueOrderSamplesInBatchOrder)
{
    const CDateTime t1 = MinutesAfterStart(5);
    const CDateTime t2 = MinutesAfterStart(10);
    // The thread is held back until all three batches are queued, so their order in the queue is
    // fixed before the first one is dispatched.
    CreateSuspended();
    Queue(MakeBatch(kRiverRtu, {MakeSample(kRiverLevelSensor, t1, 1.0f), MakeSample(kRiverLevelSensor, t2, 2.0f)}));
    Queue(MakeBatch(kRiverRtu, {MakeSample(kRiverLevelSensor, t1, 3.0f)}));
    Queue(MakeBatch(kRiverRtu, {MakeSample(kRiverLevelSensor, t2, 4.0f), MakeSample(kRiverLevelSensor, t2, 5.0f)}));
    m_thread->ResumeThread();
    WaitForQueueToPass();

    // At t1 the writes are 1.0 then 3.0, at t2 they are 2.0, 4.0, 5.0. Batches taken in reverse
    // would leave 1.0 and 2.0; samples of the last batch swapped would leave 4.0 at t2.
    EXPECT_EQ(RiverLevels("1204"), (std::vector<double>{3.0, 5.0}));
    const std::vector<huxtest::Row> local = LocalRows("1204", "ST_RIVER_R", "Z");
    ASSERT_EQ(local.size(), 2u);
    EXPECT_DOUBLE_EQ(Number(local[0][0]), 3.0);
    EXPECT_DOUBLE_EQ(Number(local[1][0]), 5.0);
}

// What an earlier run left in the intake journal goes out before the new
// batches of the same station: the later value of a time is the new one.
TEST_P(RealtimeThreadTest, BatchesLeftInTheJournalGoBeforeNewOnes)
{
    const CDateTime t1 = MinutesAfterStart(5);
    const CDateTime t2 = MinutesAfterStart(10);
    {
        // The inner scope ends this journal object before the export thread is created, as the end
        // of an earlier run would.
        IntakeJournal earlierRun;
        earlierRun.Open();
        earlierRun.Append(MakeBatch(kRiverRtu, {MakeSample(kRiverLevelSensor, t1, 1.0f)})->batch());
        earlierRun.Append(MakeBatch(kRiverRtu, {MakeSample(kRiverLevelSensor, t2, 2.0f)})->batch());
    }
    CreateSuspended();
    Queue(MakeBatch(kRiverRtu, {MakeSample(kRiverLevelSensor, t1, 3.0f)}));
    m_thread->ResumeThread();
    WaitForQueueToPass();

    // The journal supplies 1.0 at t1 and 2.0 at t2, the new batch 3.0 at t1. Had the new batch
    // gone first, t1 would end as 1.0; t2 has the journal as its one source.
    EXPECT_EQ(RiverLevels("1204"), (std::vector<double>{3.0, 2.0}));
    const std::vector<huxtest::Row> local = LocalRows("1204", "ST_RIVER_R", "Z");
    ASSERT_EQ(local.size(), 2u);
    EXPECT_DOUBLE_EQ(Number(local[0][0]), 3.0);
    EXPECT_DOUBLE_EQ(Number(local[1][0]), 2.0);
    // The thread is stopped before the journal is opened again, so the check sees what a following
    // run would find.
    m_thread->StopExtDBThread();
    IntakeJournal nextRun;
    EXPECT_TRUE(nextRun.Open().empty()) << "what was written is released";
}

TEST_P(RealtimeThreadTest, HostReusingItsBatchAfterQueueBatchDoesNotChangeWhatIsWritten)
{
    constexpr int kOtherRtu = 1300;
    HostDefineRTU(kOtherRtu, "river", kRtuRiver);
    HostDefineSensor(130001, kOtherRtu, kDataWaterLevel);
    CreateSuspended();
    auto hostBatch = MakeBatch(kRiverRtu, {MakeSample(kRiverLevelSensor, MinutesAfterStart(5), 2.5f)});
    Queue(hostBatch);

    // The thread is still suspended, so every change from here on comes after queueing and before
    // dispatch. A thread reading the host's copy would see station 1300, the test-data kind and
    // values at 08:30 and 08:35.
    HuxSampleBatch& reused = hostBatch->batch();
    reused.rtuId = kOtherRtu;
    reused.kind = kTestDataBatchKind;
    HuxSample& record = *reused.samples.data[0];
    record.sensorId = 130001;
    record.value = 9.0f;
    record.time = MinutesAfterStart(30);
    hostBatch->Append(MakeSample(130001, MinutesAfterStart(35), 8.0f));
    hostBatch.reset();

    m_thread->ResumeThread();
    WaitForQueueToPass();
    // The query does not filter by station, so a row written at 08:05 under the wrong station
    // would show up here too.
    const std::vector<huxtest::Row> rows =
        Db().Query("SELECT STCD, Z FROM " + Db().Table("ST_RIVER_R") + " WHERE TM={ts '2010-06-01 08:05:00'}");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "1204");
    EXPECT_DOUBLE_EQ(Number(rows[0][1]), 2.5);
    // Counts the whole table, which also rules out rows at the later times.
    EXPECT_EQ(ExternalRowCount("ST_RIVER_R"), 1u);
}

// Connect attempts show the closes: while the connection stays open, later
// writes reuse it; after each close the next write connects again.
TEST_P(RealtimeThreadTest, PeriodicCloseOnlyFromFiveMinutesAfterStart)
{
    Start();
    // `minute` is the time of the sample, not of the host clock, which is moved separately. Each
    // call uses a different minute and so adds a row.
    auto writeAt = [&](int minute) {
        Queue(MakeBatch(kRiverRtu, {MakeSample(kRiverLevelSensor, MinutesAfterStart(minute), 1.0f)}));
        WaitForQueueToPass();
    };
    writeAt(1);
    EXPECT_EQ(ExtDBConnectAttempts(), 1);
    // One second short of the five minutes: the two writes that follow must still use the first
    // connection.
    HostSetClock(MinutesAfterStart(4, 59));
    writeAt(2);
    writeAt(3);
    EXPECT_EQ(ExtDBConnectAttempts(), 1);
    EXPECT_TRUE(Connected());

    // Exactly five minutes, so the limit itself already counts.
    HostSetClock(MinutesAfterStart(5));
    WaitForQueueToPass();
    EXPECT_FALSE(Connected()) << "a pass with nothing queued closes as well";
    // The clock stays put from here, yet both writes need a new connection: the close comes with
    // each pass, not once per interval.
    writeAt(4);
    EXPECT_EQ(ExtDBConnectAttempts(), 2);
    EXPECT_FALSE(Connected());
    writeAt(5);
    EXPECT_EQ(ExtDBConnectAttempts(), 3);
    EXPECT_EQ(RiverLevels("1204").size(), 5u);
}

INSTANTIATE_TEST_SUITE_P(Engines, RealtimeThreadTest, ::testing::ValuesIn(huxtest::kEveryEngine), EngineCaseName);

}  // namespace
}  // namespace realtimetest
