// The bound on open station connections: where it comes from, the least
// recently used connection closed first, a leased one never, the bound
// passed only while every open connection is leased, and the purge's visit
// leaving the connections as it found them.

#include "localcache/station_connections.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include "core/settings.h"
#include "localcache/save_his_data.h"
#include "tests/localcache/local_cache_fixture.h"
#include "tests/support/open_file_limit.h"
#include "tests/support/store_results.h"

namespace localcachetest {
namespace {

using huxtest::OpenFileLimit;

// HUX_STATION_CONNECTIONS for a scope (unset for none).
class ConnectionSetting {
public:
    explicit ConnectionSetting(const char* value)
    {
        if (value)
            setenv(kStationConnectionsVariable, value, 1);
        else
            unsetenv(kStationConnectionsVariable);
    }
    ~ConnectionSetting() { unsetenv(kStationConnectionsVariable); }
    ConnectionSetting(const ConnectionSetting&) = delete;
    ConnectionSetting& operator=(const ConnectionSetting&) = delete;
};

class StationConnectionsTest : public LocalCacheTest {
protected:
    void SetUp() override
    {
        LocalCacheTest::SetUp();
        m_sensor = DefineSensor(1204, kRtuRiver, kDataRainfall);
        TheStationConnections().ResetPeak();
    }

    // Stations "S0", "S1", ..., unconnected.
    void MakeStations(int count)
    {
        for (int i = 0; i < count; ++i) m_stations.push_back(Station("S" + std::to_string(i)));
    }

    // One rainfall sample of the station at the step.
    void Save(CSaveHisData& station, int step)
    {
        station.SaveSamples(MakeBatch(1204, {MakeSample(m_sensor, MinutesAfterBase(5 * step), 1.0f + step)})->batch());
    }

    std::vector<bool> ConnectedStations() const
    {
        std::vector<bool> connected;
        for (const auto& station : m_stations) connected.push_back(station->Connected());
        return connected;
    }

    int m_sensor = 0;
    std::vector<std::unique_ptr<CSaveHisData>> m_stations;
};

struct BoundCase {
    const char* setting;  // null: unset
    size_t bound;         // when the open files allow it; 0: what they allow
};

TEST_F(StationConnectionsTest, TheBoundIsWhatTheOpenFilesAllowOrTheSettingWithinIt)
{
    const BoundCase kCases[] = {
        {nullptr, 0}, {"5", 5}, {"1", 1}, {"5000", 5000}, {"0", 0}, {"-3", 0}, {"x", 0}, {"12x", 0}, {"", 0},
    };
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlim_t roomy = std::min<rlim_t>(limit.rlim_max, 12000);
    const OpenFileLimit wide(roomy);
    ASSERT_TRUE(wide.set());
    const size_t allowed = (roomy - roomy / 4) / 3;
    for (const BoundCase& c : kCases) {
        SCOPED_TRACE(c.setting ? c.setting : "(unset)");
        const ConnectionSetting setting(c.setting);
        EXPECT_EQ(StationConnectionBound(), c.bound == 0 ? allowed : std::min<size_t>(c.bound, allowed));
    }
    // A quarter kept of 1024 files, three to a connection.
    const OpenFileLimit common(1024);
    ASSERT_TRUE(common.set());
    const ConnectionSetting unset(nullptr);
    EXPECT_EQ(StationConnectionBound(), 256u);
    // 32 kept of 64.
    const OpenFileLimit tight(64);
    ASSERT_TRUE(tight.set());
    EXPECT_EQ(StationConnectionBound(), 10u);
    const ConnectionSetting many("5000");
    EXPECT_EQ(StationConnectionBound(), 10u);
}

TEST_F(StationConnectionsTest, MoreStationsThanTheBoundCacheEverySampleWithinTheBound)
{
    const ConnectionSetting setting("4");
    MakeStations(12);
    for (int step = 0; step < 3; ++step) {
        for (const auto& station : m_stations) {
            Save(*station, step);
            ASSERT_LE(TheStationConnections().OpenCount(), 4u);
        }
    }
    EXPECT_EQ(TheStationConnections().PeakOpenCount(), 4u);
    for (const auto& station : m_stations) {
        EXPECT_EQ(StationRows(*station, "SELECT TM, DRP FROM ST_PPTN_R ORDER BY TM"),
                  (std::vector<huxtest::Row>{
                      {"2010-06-15 08:00:00", "1.0"}, {"2010-06-15 08:05:00", "2.0"}, {"2010-06-15 08:10:00", "3.0"}}))
            << station->StationCode();
    }
    EXPECT_EQ(HostLogLinesWith("Error"), std::vector<std::string>{});
}

TEST_F(StationConnectionsTest, TheLeastRecentlyUsedConnectionIsClosedFirst)
{
    const ConnectionSetting setting("3");
    MakeStations(4);
    for (const int i : {0, 1, 2}) Save(*m_stations[i], 0);
    const SQLHDBC first = m_stations[0]->Connection();
    Save(*m_stations[0], 1);
    Save(*m_stations[3], 0);
    EXPECT_EQ(ConnectedStations(), (std::vector<bool>{true, false, true, true}));
    EXPECT_EQ(m_stations[0]->Connection(), first) << "a station in use kept its connection";
}

// A bound lowered while connections are open: the next connect closes every
// connection beyond it at once, the least recently used first.
TEST_F(StationConnectionsTest, ALowerBoundClosesEveryConnectionBeyondItAtOnce)
{
    MakeStations(5);
    {
        const ConnectionSetting setting("4");
        for (const int i : {0, 1, 2, 3}) Save(*m_stations[i], 0);
        ASSERT_EQ(TheStationConnections().OpenCount(), 4u);
    }
    const ConnectionSetting setting("2");
    Save(*m_stations[4], 0);
    EXPECT_EQ(ConnectedStations(), (std::vector<bool>{false, false, false, true, true}));
    EXPECT_EQ(TheStationConnections().OpenCount(), 2u);
}

TEST_F(StationConnectionsTest, ALeasedConnectionIsNeverClosedToMakeRoom)
{
    const ConnectionSetting setting("2");
    MakeStations(6);
    const CSaveHisData::ConnectionLease lease = m_stations[0]->LeaseConnection();
    Save(*m_stations[0], 0);
    const SQLHDBC leased = m_stations[0]->Connection();
    ASSERT_NE(leased, nullptr);
    for (int step = 1; step < 3; ++step) {
        for (int i = 1; i < 6; ++i) Save(*m_stations[i], step);
    }
    EXPECT_EQ(m_stations[0]->Connection(), leased);
    EXPECT_EQ(TheStationConnections().PeakOpenCount(), 2u);
}

// Each thread leases one station at a time; with a bound below the number
// of leases the bound gives way, and comes back as the leases end.
TEST_F(StationConnectionsTest, WithEveryOpenConnectionLeasedOneMoreOpensUntilItsLeaseEnds)
{
    const ConnectionSetting setting("1");
    MakeStations(2);
    const CSaveHisData::ConnectionLease first = m_stations[0]->LeaseConnection();
    Save(*m_stations[0], 0);
    {
        const CSaveHisData::ConnectionLease second = m_stations[1]->LeaseConnection();
        Save(*m_stations[1], 0);
        EXPECT_EQ(ConnectedStations(), (std::vector<bool>{true, true}));
    }
    EXPECT_EQ(ConnectedStations(), (std::vector<bool>{true, false}));
    EXPECT_EQ(StationRows(*m_stations[1], "SELECT DRP FROM ST_PPTN_R"), (std::vector<huxtest::Row>{{"1.0"}}));
}

TEST_F(StationConnectionsTest, APurgeLeavesEveryConnectionAsItFoundIt)
{
    const ConnectionSetting setting("3");
    MakeStations(4);
    for (const int i : {0, 1}) Save(*m_stations[i], 0);
    m_stations[2]->CreateLocalDB();
    for (const auto& station : m_stations) station->DeleteOldData();
    EXPECT_EQ(ConnectedStations(), (std::vector<bool>{true, true, false, false}));
    EXPECT_TRUE(m_stations[3]->LocalDBExists()) << "the purge makes a missing file";
    EXPECT_EQ(HostLogLinesWith("Error"), std::vector<std::string>{});
}

// A visit closes a connection that it opened, not one that a thread has
// leased meanwhile.
TEST_F(StationConnectionsTest, APurgeClosesNoConnectionThatAnotherLeaseHolds)
{
    MakeStations(1);
    CSaveHisData& station = *m_stations[0];
    ASSERT_EQ(station.CreateLocalDB().kind(), huxtest::kDone);
    const CSaveHisData::ConnectionLease writer = station.LeaseConnection();
    station.DeleteOldData();
    EXPECT_TRUE(station.Connected());
}

// The real-time thread and the purge at once, more stations than the bound:
// every sample cached, the bound held.
TEST_F(StationConnectionsTest, WritesAndPurgesOfManyStationsAtOnceStayWithinTheBound)
{
    const ConnectionSetting setting("3");
    MakeStations(30);
    std::thread purge([this] {
        for (int pass = 0; pass < 3; ++pass) {
            for (const auto& station : m_stations) station->DeleteOldData();
        }
    });
    for (int step = 0; step < 3; ++step) {
        for (const auto& station : m_stations) Save(*station, step);
    }
    purge.join();
    EXPECT_LE(TheStationConnections().PeakOpenCount(), 3u);
    for (const auto& station : m_stations) {
        EXPECT_EQ(StationRows(*station, "SELECT COUNT(*) FROM ST_PPTN_R"), (std::vector<huxtest::Row>{{"3"}}))
            << station->StationCode();
    }
    EXPECT_EQ(HostLogLinesWith("Error"), std::vector<std::string>{});
}

}  // namespace
}  // namespace localcachetest
