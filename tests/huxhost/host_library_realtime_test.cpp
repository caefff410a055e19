// The real-time tables, the sensor history and the system information.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/huxbase.h"
#include "huxhost/host_control.h"
#include "tests/support/sql_connection.h"
#include "tests/support/work_dir.h"

namespace {

// All times of these tests lie on one day, so a case differs in hour, minute and second alone.
CDateTime At(int hour, int minute, int second = 0)
{
    return CDateTime(2024, 5, 6, hour, minute, second);
}

// The fixture adds nothing of its own; each test feeds the tables through the Host functions and
// reads them as a plug-in would.
class HostLibraryRealtimeTest : public huxtest::WorkDirTest {};

TEST_F(HostLibraryRealtimeTest, ThePreviousReadingIsTheLatestStrictlyBefore)
{
    // 8:05 is stored after 8:10, so the search has to go by the reading's time and not by the
    // order of storing.
    HostStoreReading(11, At(8, 0), 1.5f);
    HostStoreReading(11, At(8, 10), 2.5f);
    HostStoreReading(11, At(8, 5), 2.0f);
    HostStoreReading(12, At(7, 0), 9.0f);
    struct Case {
        const char* what;
        int sensor;
        CDateTime time;
        std::optional<CDateTime> previousTime;
        float previousValue;
    };
    // The limit is strict: asking at 8:05 gives the reading of 8:00, although one is stored at
    // 8:05 itself. One second after 8:00 is enough to get the reading of 8:00.
    const std::vector<Case> cases = {
        {"before the first", 11, At(7, 59, 59), std::nullopt, 0},
        {"at the first", 11, At(8, 0), std::nullopt, 0},
        {"a second after the first", 11, At(8, 0, 1), At(8, 0), 1.5f},
        {"at a stored time", 11, At(8, 5), At(8, 0), 1.5f},
        {"between, stored out of order", 11, At(8, 7), At(8, 5), 2.0f},
        {"after the last", 11, At(9, 0), At(8, 10), 2.5f},
        {"another sensor", 12, At(9, 0), At(7, 0), 9.0f},
        {"a sensor without history", 13, At(9, 0), std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto previous = GetSensorDataByTime(c.sensor, c.time, 0);
        // A null result must occur exactly where no earlier time is expected; those cases have no
        // fields to compare and end at the next line.
        ASSERT_EQ(previous != nullptr, c.previousTime.has_value());
        if (!previous) continue;
        EXPECT_EQ(previous->m_sensorId, c.sensor);
        EXPECT_EQ(previous->m_time, *c.previousTime);
        EXPECT_EQ(previous->m_value, c.previousValue);
    }
}

TEST_F(HostLibraryRealtimeTest, AReadingStoredAgainReplacesTheValue)
{
    // Sensor and time together identify a reading, so the second call overwrites 1.0 instead of
    // adding an entry.
    HostStoreReading(11, At(8, 0), 1.0f);
    HostStoreReading(11, At(8, 0), 3.0f);
    const auto previous = GetSensorDataByTime(11, At(8, 5), 0);
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(previous->m_value, 3.0f);
}

TEST_F(HostLibraryRealtimeTest, ReadersSeeAConsistentHistoryWhileTheHostFeeds)
{
    std::atomic<bool> wrong{false};
    std::thread feeder([] {
        // Reading number i is stored i seconds after midnight with the value i. Time and value
        // thus check each other: the value 125 belongs to 00:02:05. The last one, 2000, falls at
        // 00:33:20, well before the 23:00 the reader asks for.
        for (int i = 1; i <= 2000; ++i) HostStoreReading(11, At(0, 0) + CDateTimeSpan(0, 0, 0, i), float(i));
    });
    std::thread reader([&wrong] {
        for (int i = 0; i < 2000; ++i) {
            const auto previous = GetSensorDataByTime(11, At(23, 0), 0);
            // Null is allowed, as the reader may run before the first reading is stored. A time
            // that does not fit its value means the two parts came from different readings.
            if (previous && previous->m_time != At(0, 0) + CDateTimeSpan(0, 0, 0, int(previous->m_value))) wrong = true;
        }
    });
    // Both threads must have ended before the flag and the final value are checked.
    feeder.join();
    reader.join();
    EXPECT_FALSE(wrong);
    EXPECT_EQ(GetSensorDataByTime(11, At(23, 0), 0)->m_value, 2000.0f);
}

TEST_F(HostLibraryRealtimeTest, DefinitionsComeAsNewCopiesOrNull)
{
    HostDefineRTU(1204, "North", 5);
    HostDefineSensor(11, 1204, 201, "level");
    auto rtu = CRTUDefRT::GetRTUDefRT(1204);
    ASSERT_NE(rtu, nullptr);
    EXPECT_EQ(rtu->m_id, 1204);
    EXPECT_EQ(rtu->m_name, "North");
    EXPECT_EQ(rtu->m_type, 5);
    // The change is made to the caller's copy; the next lookup must still give type 5.
    rtu->m_type = 2;
    EXPECT_EQ(CRTUDefRT::GetRTUDefRT(1204)->m_type, 5);
    auto sensor = CSensorDefRT::GetSensorDefRTByID(11);
    ASSERT_NE(sensor, nullptr);
    EXPECT_EQ(sensor->m_rtuId, 1204);
    EXPECT_EQ(sensor->m_dataType, 201);
    EXPECT_EQ(sensor->m_name, "level");
    EXPECT_EQ(CRTUDefRT::GetRTUDefRT(1205), nullptr);
    EXPECT_EQ(CSensorDefRT::GetSensorDefRTByID(12), nullptr);
}

TEST_F(HostLibraryRealtimeTest, DefinitionsReachTheStoreAndARemovedRtuLeavesBoth)
{
    // Defining an id again replaces name and type, both in memory and in the database, instead of
    // adding a row.
    HostDefineRTU(1204, "North", 5);
    HostDefineRTU(1204, "North again", 2);
    HostDefineRTU(1300, "South", 6);
    // The apostrophe must not break the statement that stores the name; the second definition then
    // replaces this one.
    HostDefineSensor(11, 1204, 201, "it's level");
    HostDefineSensor(11, 1204, 100, "rain");
    HostRemoveRTU(1300);
    EXPECT_EQ(CRTUDefRT::GetRTUDefRT(1300), nullptr);
    // The library's connection is closed before the test opens the same file through a connection
    // of its own.
    CloseDB();
    huxtest::SqlConnection sql(huxtest::SqliteFileConnectionString(PathIn("HUXCOMM.MDB")));
    EXPECT_EQ(sql.Query("SELECT ID,NAME,TYPE FROM RTUDEF ORDER BY ID"),
              (std::vector<huxtest::Row>{{"1204", "North again", "2"}}));
    EXPECT_EQ(sql.Query("SELECT ID,RTUID,DATATYPE,NAME FROM SENSORDEF"),
              (std::vector<huxtest::Row>{{"11", "1204", "100", "rain"}}));
}

TEST_F(HostLibraryRealtimeTest, ResetForgetsTablesAndHistory)
{
    HostDefineRTU(1204, "North", 5);
    HostDefineSensor(11, 1204, 201);
    HostStoreReading(11, At(8, 0), 1.0f);
    // One call clears the RTU table, the sensor table and the stored readings.
    HostReset();
    EXPECT_EQ(CRTUDefRT::GetRTUDefRT(1204), nullptr);
    EXPECT_EQ(CSensorDefRT::GetSensorDefRTByID(11), nullptr);
    EXPECT_EQ(GetSensorDataByTime(11, At(9, 0), 0), nullptr);
}

TEST_F(HostLibraryRealtimeTest, SystemInformationCarriesTheConfiguredFlags)
{
    auto info = CSysInfoRT::GetSysInfoRT();
    ASSERT_NE(info, nullptr);
    // Just this one bit is tested, so other default flags may be set without failing the test.
    EXPECT_EQ(info->m_flags & 4, 4);
    HostSettings settings = HostCurrentSettings();
    settings.sysInfoFlags = 0;
    HostConfigure(settings);
    // The object is fetched again after the change, because the check is about what a new call
    // returns.
    EXPECT_EQ(CSysInfoRT::GetSysInfoRT()->m_flags, 0);
}

}  // namespace
