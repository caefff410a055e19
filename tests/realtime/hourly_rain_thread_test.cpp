// When the hourly rainfall thread computes: ten minutes after each hour not
// yet processed, only with the host's flag 4, only for database type 2; and
// the thread itself, started and stopped as the frame does.
#include "realtime/hourly_rain_thread.h"

#include <filesystem>
#include <string>
#include <vector>

#include "base/owed_record_file.h"
#include "host/huxbase.h"
#include "realtime/owed_station_days.h"
#include "tests/sl323/hourly_rain_fixture.h"
#include "tests/support/waiting.h"

namespace hourlytest {
namespace {

// Reaches one wake-up's trigger check without running the thread.
class TriggerProbe : public CSLRainProcThread {
public:
    using CSLRainProcThread::CheckTrigger;
};

class HourlyRainThreadTest : public HourlyRainTest {
protected:
    void SetUp() override
    {
        HourlyRainTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        HostDefineRTU(1204, "gauge", 5);
        Db().AddStation("1204");
        AddFiveMinuteRow("1204", "2010-06-01 08:30:00", "2.0");
        AddFiveMinuteRow("1204", "2010-06-01 09:20:00", "1.0");
    }

    // Whole log lines: the time stamp and a blank, then the text and the hour.
    static size_t StartLines() { return huxtest::HostLogCount(" SL323: 启动小时雨量计算 ("); }
};

struct Wake {
    CDateTime now;
    int lastProcessedHour;
    size_t startLines;
    bool nineRow;
    bool tenRow;
};

TEST_P(HourlyRainThreadTest, TriggersAtTheFirstWakeUpFromMinuteTenOfEachNewHour)
{
    const std::vector<Wake> wakes = {
        {At(9, 5), -1, 0, false, false}, {At(9, 30), 9, 1, true, false},     {At(9, 59, 59), 9, 1, true, false},
        {At(10, 5), 9, 1, true, false},  {At(10, 9, 59), 9, 1, true, false}, {At(10, 10), 10, 2, true, true},
        {At(10, 40), 10, 2, true, true},
    };
    TriggerProbe thread;
    for (const Wake& wake : wakes) {
        SCOPED_TRACE(wake.now.Format("%H:%M:%S"));
        HostSetClock(wake.now);
        thread.CheckTrigger();
        EXPECT_EQ(thread.LastProcessedHour(), wake.lastProcessedHour);
        EXPECT_EQ(StartLines(), wake.startLines);
        EXPECT_EQ(Hourly("1204", "2010-06-01 09:00:00").has_value(), wake.nineRow);
        EXPECT_EQ(Hourly("1204", "2010-06-01 10:00:00").has_value(), wake.tenRow);
    }
    // Each line names the hour of its rows, whatever the stamp says.
    EXPECT_EQ(huxtest::HostLogLinesWith("启动小时雨量计算"),
              (std::vector<std::string>{"SL323: 启动小时雨量计算 (2010-06-01 09:00:00)",
                                        "SL323: 启动小时雨量计算 (2010-06-01 10:00:00)"}));
    const std::optional<HourlyRow> nine = Hourly("1204", "2010-06-01 09:00:00");
    ASSERT_TRUE(nine);
    EXPECT_NEAR(nine->drp, 2.0, 1e-6);
    EXPECT_EQ(nine->wth, "7");
}

TEST_P(HourlyRainThreadTest, OtherDatabaseTypesLogTheStartButWriteNothing)
{
    HostSetClock(At(9, 30));
    for (const int type : {0, 1}) {
        SCOPED_TRACE(type);
        UseDatabaseType(type);
        const size_t before = StartLines();
        TriggerProbe thread;
        thread.CheckTrigger();
        EXPECT_EQ(StartLines(), before + 1);
    }
    EXPECT_TRUE(m_statements.empty());
    EXPECT_EQ(HourlyRowCount(), 0u);
}

TEST_P(HourlyRainThreadTest, ComputesOnlyWhileTheHostFlagFourIsSet)
{
    HostSetClock(At(9, 30));
    const std::vector<std::pair<int, bool>> flags = {{0, false}, {3, false}, {8, false},
                                                     {4, true},  {5, true},  {12, true}};
    for (const auto& [flagWord, computes] : flags) {
        SCOPED_TRACE(flagWord);
        SetSysInfoFlags(flagWord);
        m_statements.clear();
        const size_t before = StartLines();
        TriggerProbe thread;
        thread.CheckTrigger();
        EXPECT_EQ(thread.LastProcessedHour(), 9);
        EXPECT_EQ(StartLines(), before + (computes ? 1 : 0));
        EXPECT_EQ(m_statements.empty(), !computes);
    }
}

TEST_P(HourlyRainThreadTest, HourSkippedForAnUnsetFlagIsNotTriedAgain)
{
    TriggerProbe thread;
    SetSysInfoFlags(0);
    HostSetClock(At(9, 30));
    thread.CheckTrigger();
    SetSysInfoFlags(4);
    HostSetClock(At(9, 50));
    thread.CheckTrigger();
    EXPECT_EQ(StartLines(), 0u);
    EXPECT_EQ(HourlyRowCount(), 0u);

    HostSetClock(At(10, 10));
    thread.CheckTrigger();
    EXPECT_EQ(StartLines(), 1u);
    EXPECT_FALSE(Hourly("1204", "2010-06-01 09:00:00"));
    EXPECT_TRUE(Hourly("1204", "2010-06-01 10:00:00"));
}

// With the catch-up's record open, an hourly row that does not go out is
// owed with the day of its hour; with every row out nothing is.
TEST_P(HourlyRainThreadTest, AnHourlyRowThatFailsIsOwedWithItsDay)
{
    std::filesystem::create_directories(PathIn("SLData"));
    OpenOwedRecord();
    TriggerProbe thread;
    HostSetClock(At(9, 30));
    thread.CheckTrigger();
    EXPECT_EQ(OwedRecord()->Count(), 0u);

    Db().Sql().Exec("ALTER TABLE " + Pptn() + " DROP COLUMN WTH");
    HostSetClock(At(10, 10));
    thread.CheckTrigger();
    const std::vector<OwedMark> owed = OwedRecord()->Take();
    CloseOwedRecord();
    ASSERT_EQ(owed.size(), 1u);
    EXPECT_EQ(owed[0].stationDay.stationKey, "1204");
    EXPECT_EQ(owed[0].stationDay.Start().Format("%Y-%m-%d %H:%M:%S"), "2010-06-01 00:00:00");
    EXPECT_EQ(ReadOwedRecordFile(PathIn(kOwedRecordPath)).size(), 1u) << "written when owed";
}

TEST_P(HourlyRainThreadTest, RunningThreadComputesEachHourAndEndsOnStop)
{
    CSLRainProcThread thread(RainThreadTiming{10, 10});
    HostSetClock(At(9, 30));
    ASSERT_TRUE(thread.CreateThread());
    thread.ResumeThread();
    ASSERT_TRUE(huxtest::WaitUntilEqual([&] { return thread.LastProcessedHour(); }, 9));
    // The thread runs one wake-up at a time: once it takes 10:00, the 09:00
    // computation is complete.
    HostSetClock(At(10, 10));
    ASSERT_TRUE(huxtest::WaitUntilEqual([&] { return thread.LastProcessedHour(); }, 10));

    EXPECT_TRUE(thread.StopWorkerThread());
    EXPECT_EQ(thread.GetExitCode(), 0u);
    // Each line names the hour of its rows, whatever the stamp says.
    EXPECT_EQ(huxtest::HostLogLinesWith("启动小时雨量计算"),
              (std::vector<std::string>{"SL323: 启动小时雨量计算 (2010-06-01 09:00:00)",
                                        "SL323: 启动小时雨量计算 (2010-06-01 10:00:00)"}));
    const std::optional<HourlyRow> nine = Hourly("1204", "2010-06-01 09:00:00");
    ASSERT_TRUE(nine);
    EXPECT_NEAR(nine->drp, 2.0, 1e-6);
    EXPECT_EQ(nine->wth, "7");
}

INSTANTIATE_TEST_SUITE_P(Engines, HourlyRainThreadTest, ::testing::ValuesIn(huxtest::kEveryEngine), EngineCaseName);

class HourlyRainThreadStopTest : public huxtest::PluginWorkDirTest {};

// A stop during the start-up pause must not wait for the pause: the frame's
// stop bound is shorter than the pause.
TEST_F(HourlyRainThreadStopTest, StopDuringTheStartUpPauseEndsTheThreadWithinTheBound)
{
    CSLRainProcThread thread;
    ASSERT_TRUE(thread.CreateThread());
    thread.ResumeThread();

    EXPECT_TRUE(thread.StopWorkerThread(kDefaultStopBoundMs));
    EXPECT_EQ(thread.GetExitCode(), 0u);
    EXPECT_EQ(thread.LastProcessedHour(), -1);
}

}  // namespace
}  // namespace hourlytest
