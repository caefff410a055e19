// A real-time pass as transactions: a refused statement inside it costs no
// other row and no connection; a connection lost or a commit refused inside
// it owes every sample it held; no other thread's statement lands inside it.
#include "realtime/realtime_pass.h"

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/plugin_state.h"
#include "huxhost/host_control.h"
#include "localcache/station_databases.h"
#include "realtime/dispatcher.h"
#include "realtime/owed_station_days.h"
#include "sl323/ext_db.h"
#include "sl323/ext_db_exec.h"
#include "sl323/ext_db_rollback_level.h"
#include "tests/realtime/realtime_fixture.h"
#include "tests/support/odbc_ini.h"

namespace realtimetest {
namespace {

using huxtest::Engine;

class RealtimePassTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        UseDatabase(GetParam(), 1);
        for (const int rtu : kRtus) huxtest::DefineStation(rtu, kRtuRiver, rtu * 100, kDataWaterLevel);
        SetExtDBStatementObserver([this](const std::string& text) {
            const bool hourly = std::this_thread::get_id() != m_testThread;
            m_statements.push_back((hourly ? "other: " : "") + text);
        });
    }

    static void Dispatch(RealtimePass& pass, int rtuId, float level)
    {
        DispatchBatch(MakeBatch(rtuId, {MakeSample(rtuId * 100, MinutesAfterStart(5), level)})->batch(), pass);
    }

    bool Postgres() const { return GetParam() == Engine::postgresql; }

    // Inserts of the station into ST_RIVER_R are refused by the database.
    void RefuseRiverInsertsOf(const std::string& stcd)
    {
        if (Postgres()) {
            ASSERT_TRUE(Db().Sql().Exec("CREATE FUNCTION WDS.REFUSE_ROW() RETURNS trigger AS $$ BEGIN IF NEW.STCD = '" +
                                        stcd +
                                        "' THEN RAISE EXCEPTION 'refused by the test'; END IF; RETURN NEW; "
                                        "END $$ LANGUAGE plpgsql"));
            ASSERT_TRUE(
                Db().Sql().Exec("CREATE TRIGGER REFUSE_ROW BEFORE INSERT ON WDS.ST_RIVER_R FOR EACH ROW EXECUTE "
                                "FUNCTION WDS.REFUSE_ROW()"));
            return;
        }
        ASSERT_TRUE(Db().Sql().Exec("CREATE TRIGGER REFUSE_ROW BEFORE INSERT ON ST_RIVER_R WHEN NEW.STCD = '" + stcd +
                                    "' BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"));
    }

    std::set<std::string> OwedStations(const OwedStationDays& owed) const
    {
        std::set<std::string> stations;
        for (const OwedMark& mark : owed.Take()) stations.insert(mark.stationDay.stationKey);
        return stations;
    }

    static constexpr int kRtus[] = {1204, 1205, 1206};
    const std::thread::id m_testThread = std::this_thread::get_id();
    std::vector<std::string> m_statements;
};

TEST_P(RealtimePassTest, ARefusedStatementLosesNoOtherRowOfThePassAndKeepsTheConnection)
{
    RefuseRiverInsertsOf("1205");
    {
        RealtimePass pass(nullptr);
        for (const int rtu : kRtus) Dispatch(pass, rtu, 1.5f);
    }
    EXPECT_EQ(ExternalRows("ST_RIVER_R", "Z", "1204").size(), 1u);
    EXPECT_EQ(ExternalRows("ST_RIVER_R", "Z", "1205").size(), 0u);
    EXPECT_EQ(ExternalRows("ST_RIVER_R", "Z", "1206").size(), 1u) << "written after the refused statement";
    EXPECT_EQ(HostLogLinesWith("SL323 Error SQL: INSERT INTO").size(), 1u);
    EXPECT_EQ(ExtDBConnectAttempts(), 1) << "the connection went on";
    for (const int rtu : kRtus) EXPECT_EQ(LocalRows(std::to_string(rtu), "ST_RIVER_R", "Z").size(), 1u) << rtu;
}

// The session of the plug-in's connection is ended by the server between
// two batches: the statement that meets it closes the connection, the next
// one connects again, and every sample of the pass is owed, those whose
// writes the lost transaction held too.
TEST_P(RealtimePassTest, AConnectionLostInsideThePassOwesEverySampleOfIt)
{
    if (!Postgres()) GTEST_SKIP() << "a server's session ends; a SQLite file has none";
    OwedStationDays owed(PathIn("SLData/owed.txt"));
    {
        RealtimePass pass(&owed);
        Dispatch(pass, 1204, 1.5f);
        ASSERT_TRUE(
            Db().Sql().Exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
                            "current_database() AND pid <> pg_backend_pid()"));
        Dispatch(pass, 1205, 2.5f);
    }
    EXPECT_EQ(OwedStations(owed), (std::set<std::string>{"1204", "1205"}));
    EXPECT_TRUE(ExternalRows("ST_RIVER_R", "Z", "1204").empty()) << "rolled back with the lost session";
    EXPECT_EQ(ExtDBConnectAttempts(), 2);
    EXPECT_EQ(HostLogLinesWith("SL323 Error SQL: SELECT STCD,TM FROM WDS.ST_RIVER_R WHERE STCD='1205'").size(), 1u);
}

TEST_P(RealtimePassTest, ACommitThatIsRefusedOwesEverySampleOfItsTransaction)
{
    if (!Postgres()) GTEST_SKIP() << "a constraint checked at the commit";
    ASSERT_TRUE(
        Db().Sql().Exec("CREATE FUNCTION WDS.REFUSE_AT_COMMIT() RETURNS trigger AS $$ BEGIN IF NEW.STCD = "
                        "'1205' THEN RAISE EXCEPTION 'refused at the commit'; END IF; RETURN NULL; END $$ "
                        "LANGUAGE plpgsql"));
    ASSERT_TRUE(
        Db().Sql().Exec("CREATE CONSTRAINT TRIGGER REFUSE_AT_COMMIT AFTER INSERT ON WDS.ST_RIVER_R DEFERRABLE "
                        "INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION WDS.REFUSE_AT_COMMIT()"));
    OwedStationDays owed(PathIn("SLData/owed.txt"));
    {
        RealtimePass pass(&owed);
        for (const int rtu : kRtus) Dispatch(pass, rtu, 1.5f);
    }
    EXPECT_EQ(OwedStations(owed), (std::set<std::string>{"1204", "1205", "1206"}));
    EXPECT_EQ(ExternalRowCount("ST_RIVER_R"), 0u);
    EXPECT_EQ(HostLogLinesWith("SL323: the external database did not commit 6 statements").size(), 1u);
    for (const int rtu : kRtus) EXPECT_EQ(LocalRows(std::to_string(rtu), "ST_RIVER_R", "Z").size(), 1u) << rtu;
}

// A data source whose Protocol rolls the whole transaction back at a refused
// statement gets no transaction: each statement commits on its own, and the
// refused one costs no other row either.
TEST_P(RealtimePassTest, ADataSourceThatRollsBackWholeTransactionsWritesStatementByStatement)
{
    if (!Postgres()) GTEST_SKIP() << "psqlODBC's level of rollback";
    ASSERT_TRUE(huxtest::WriteDataSourceValue(Db().dataSource(), "Protocol", "7.4-1"));
    CloseExtDB();
    RefuseRiverInsertsOf("1205");
    {
        RealtimePass pass(nullptr);
        for (const int rtu : kRtus) Dispatch(pass, rtu, 1.5f);
        EXPECT_EQ(ExternalRows("ST_RIVER_R", "Z", "1204").size(), 1u) << "committed before the pass ends";
    }
    EXPECT_EQ(ExternalRows("ST_RIVER_R", "Z", "1206").size(), 1u);
    EXPECT_EQ(ExternalRowCount("ST_RIVER_R"), 2u);
}

TEST(RollbackLevel, OnlyTheStatementLevelKeepsATransactionAfterARefusal)
{
    const struct {
        const char* protocol;
        bool endsTransaction;
    } kCases[] = {{"", false},     {"7.4", false},  {"7.4-2", false}, {"7.4-1", true},
                  {"7.4-0", true}, {"6.4-1", true}, {"7.4-", false},  {"7.4-9", true}};
    for (const auto& c : kCases)
        EXPECT_EQ(RefusedStatementEndsTransaction(c.protocol), c.endsTransaction) << c.protocol;
    EXPECT_EQ(ProtocolOfSource("DRIVER={PostgreSQL Unicode};Server=x; protocol=7.4-1;Database=y"), "7.4-1");
    EXPECT_EQ(ProtocolOfSource("DRIVER={PostgreSQL Unicode};Server=x"), "");
}

// Another thread's statement (the hourly thread's) cannot take the external
// database lock while a pass holds it, and runs once the pass has ended:
// none of its statements lands between two of the pass.
TEST_P(RealtimePassTest, AnotherThreadsStatementWaitsForThePass)
{
    const auto othersCanLock = [] {
        std::atomic<bool> locked{false};
        std::thread other([&] {
            locked = ExtDBLock().try_lock();
            if (locked) ExtDBLock().unlock();
        });
        other.join();
        return locked.load();
    };
    std::thread hourly;
    {
        RealtimePass pass(nullptr);
        Dispatch(pass, 1204, 1.5f);
        EXPECT_FALSE(othersCanLock());
        hourly = std::thread([] { ExecExtDBSQL("DELETE FROM ST_PPTN_R WHERE STCD='hourly'"); });
        Dispatch(pass, 1205, 1.5f);
        Dispatch(pass, 1206, 1.5f);
    }
    hourly.join();
    EXPECT_TRUE(othersCanLock());
    ASSERT_EQ(m_statements.size(), 7u);
    EXPECT_EQ(m_statements.back(), "other: DELETE FROM ST_PPTN_R WHERE STCD='hourly'");
    for (size_t i = 0; i + 1 < m_statements.size(); ++i)
        EXPECT_EQ(m_statements[i].rfind("other: ", 0), std::string::npos) << m_statements[i];
}

INSTANTIATE_TEST_SUITE_P(Engines, RealtimePassTest, ::testing::ValuesIn(huxtest::kEveryEngine), EngineCaseName);

}  // namespace
}  // namespace realtimetest
