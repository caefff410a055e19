// A real-time pass as transactions: a refused statement inside it costs no
// other row and no connection; a connection lost or a commit refused inside
// it owes every sample it held; no other thread's statement lands inside it.
#include "realtime/realtime_pass.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/lost_connection.h"
#include "core/plugin_state.h"
#include "core/sql_text.h"
#include "huxhost/host_control.h"
#include "localcache/station_databases.h"
#include "realtime/dispatcher.h"
#include "realtime/owed_station_days.h"
#include "sl323/ext_db.h"
#include "sl323/ext_db_exec.h"
#include "sl323/ext_db_rollback_level.h"
#include "tests/realtime/realtime_fixture.h"
#include "tests/support/files.h"
#include "tests/support/odbc_ini.h"
#include "tests/support/sql_connection.h"
#include "tests/support/waiting.h"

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
    bool OnAServer() const { return GetParam() != Engine::sqlite; }

    // Inserts of the station into ST_RIVER_R are refused by the database.
    void RefuseRiverInsertsOf(const std::string& stcd)
    {
        if (GetParam() == Engine::mariadb) {
            ASSERT_TRUE(Db().Sql().Exec("CREATE TRIGGER REFUSE_ROW BEFORE INSERT ON " + Db().Table("ST_RIVER_R") +
                                        " FOR EACH ROW BEGIN IF NEW.STCD = '" + stcd +
                                        "' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused by the test'; "
                                        "END IF; END"));
            return;
        }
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

    // The server ends the session of the plug-in's connection.
    void EndThePluginsSession()
    {
        if (Postgres()) {
            ASSERT_TRUE(
                Db().Sql().Exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
                                "current_database() AND pid <> pg_backend_pid()"));
            return;
        }
        const std::vector<huxtest::Row> sessions =
            Db().Query("SELECT ID FROM information_schema.PROCESSLIST WHERE DB = DATABASE() AND ID <> CONNECTION_ID()");
        ASSERT_EQ(sessions.size(), 1u) << "the plug-in's session alone";
        ASSERT_TRUE(Db().Sql().Exec("KILL CONNECTION " + sessions[0][0]));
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
    if (!OnAServer()) GTEST_SKIP() << "a server's session ends; a SQLite file has none";
    OwedStationDays owed(PathIn("SLData/owed.txt"));
    {
        RealtimePass pass(&owed);
        Dispatch(pass, 1204, 1.5f);
        EndThePluginsSession();
        Dispatch(pass, 1205, 2.5f);
    }
    EXPECT_EQ(OwedStations(owed), (std::set<std::string>{"1204", "1205"}));
    EXPECT_TRUE(ExternalRows("ST_RIVER_R", "Z", "1204").empty()) << "rolled back with the lost session";
    EXPECT_EQ(ExtDBConnectAttempts(), 2);
    EXPECT_EQ(
        HostLogLinesWith("SL323 Error SQL: SELECT STCD,TM FROM " + Db().Table("ST_RIVER_R") + " WHERE STCD='1205'")
            .size(),
        1u);
}

// How a statement of the pass comes to fail on a row that another session
// holds (MariaDB): a deadlock, or a lock wait that times out.
enum class RowWait { deadlock, timeout };

// A session of the test's own holding, in its transaction, the row of 1205
// that the pass inserts next, and in the deadlock's case waiting for the row
// that the pass has inserted for 1204. Its transaction has written more
// rows than the pass, so that InnoDB takes the pass for the deadlock's
// victim.
class RowHolder {
public:
    RowHolder(huxtest::Sl323Database& database, const std::string& time)
        : m_database(database), m_table(database.Table("ST_RIVER_R")), m_session(database.ConnectionString())
    {
        std::string heavy;
        for (int minute = 0; minute < 50; ++minute)
            heavy += std::string(minute ? "," : "") + "('HEAVY',{ts '2010-06-01 09:" + (minute < 10 ? "0" : "") +
                     std::to_string(minute) + ":00'},1)";
        m_held = m_session.Exec("START TRANSACTION") &&
                 m_session.Exec("INSERT INTO " + m_table + " (STCD,TM,Z) VALUES " + heavy) &&
                 m_session.Exec("INSERT INTO " + m_table + " (STCD,TM,Z) VALUES ('1205',{ts '" + time + "'},9)");
    }
    ~RowHolder()
    {
        if (m_waiter.joinable()) m_waiter.join();
        m_session.Exec("ROLLBACK");
    }

    bool ok() const { return m_held; }

    // Asks for the row of 1204 on a thread of its own, and returns once the
    // session waits for it.
    ::testing::AssertionResult WaitForThePassesRow()
    {
        const std::vector<huxtest::Row> id = m_session.Query("SELECT CONNECTION_ID()");
        if (id.empty()) return ::testing::AssertionFailure() << "no connection id";
        m_waiter = std::thread(
            [this] { m_session.Query("SELECT Z FROM " + m_table + " WHERE STCD='1204' FOR UPDATE", true); });
        // The server fills INNODB_TRX afresh only when it has not been read
        // for 100 ms: it is read at most every 200 ms.
        std::chrono::steady_clock::time_point lastRead;
        const std::string waiting =
            "SELECT COUNT(*) FROM information_schema.INNODB_TRX WHERE trx_state = 'LOCK WAIT' "
            "AND trx_mysql_thread_id = " +
            id[0][0];
        return huxtest::WaitUntil(
            [&] {
                if (std::chrono::steady_clock::now() - lastRead < std::chrono::milliseconds(200)) return false;
                lastRead = std::chrono::steady_clock::now();
                return m_database.Query(waiting) == std::vector<huxtest::Row>{{"1"}};
            },
            huxtest::kWaitBound, [] { return std::string("the session does not wait for the row of 1204"); });
    }

private:
    huxtest::Sl323Database& m_database;
    const std::string m_table;
    huxtest::SqlConnection m_session;
    bool m_held = false;
    std::thread m_waiter;
};

// InnoDB rolls back the whole transaction of a deadlock's victim, and of a
// lock wait that timed out where innodb_rollback_on_timeout is set (else the
// statement alone, which the server does not say): the samples of the pass
// before the statement are owed as those of a lost connection, and the
// connection closed, so that none of them is half written either way.
TEST_P(RealtimePassTest, AStatementThatRollsBackThePassOwesEverySampleOfIt)
{
    if (GetParam() != Engine::mariadb) GTEST_SKIP() << "InnoDB's rollback of a whole transaction";
    const struct {
        RowWait wait;
        const char* native;
    } kCases[] = {{RowWait::deadlock, "NativeError=1213"}, {RowWait::timeout, "NativeError=1205"}};
    const std::string time = TimeText(MinutesAfterStart(5));
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.native);
        UseDatabase(GetParam(), 1);
        if (c.wait == RowWait::timeout) {
            ASSERT_TRUE(
                huxtest::WriteDataSourceValue(Db().dataSource(), "INITSTMT", "SET SESSION innodb_lock_wait_timeout=1"));
        }
        const int connects = ExtDBConnectAttempts();
        OwedStationDays owed(PathIn("SLData/owed_" + std::to_string(connects) + ".txt"));
        {
            // Made first, so that the pass ends first, and with it what the
            // holder's session may wait for.
            RowHolder holder(Db(), time);
            ASSERT_TRUE(holder.ok());
            RealtimePass pass(&owed);
            Dispatch(pass, 1204, 1.5f);
            if (c.wait == RowWait::deadlock) {
                ASSERT_TRUE(holder.WaitForThePassesRow());
            }
            Dispatch(pass, 1205, 2.5f);
            Dispatch(pass, 1206, 3.5f);
        }
        EXPECT_EQ(OwedStations(owed), (std::set<std::string>{"1204", "1205", "1206"}));
        EXPECT_TRUE(ExternalRows("ST_RIVER_R", "Z", "1204").empty());
        EXPECT_EQ(ExternalRows("ST_RIVER_R", "Z", "1206").size(), 1u) << "written on a connection of its own";
        EXPECT_EQ(ExtDBConnectAttempts(), connects + 2) << "the connection closed after the failure";
        const std::string log = huxtest::ReadFile(PathIn("huxhost.log"));
        EXPECT_NE(log.find(c.native), std::string::npos) << log;
    }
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

// What a failure's first record says of its connection, by engine: the
// states and codes that the drivers were seen to give, and those of their
// servers' documentation that no test brings about (a shutdown met in the
// middle, a kill reported as such).
TEST(LostConnection, TheEngineAndTheRecordSayWhetherTheConnectionsWorkIsGone)
{
    const struct {
        DatabaseEngine engine;
        const char* state;
        SQLINTEGER native;
        bool ends;
    } kCases[] = {
        {DatabaseEngine::other, "08S01", 0, true},       // psqlODBC: the server closed the connection
        {DatabaseEngine::other, "57P01", 7, true},       // PostgreSQL: terminated by an administrator
        {DatabaseEngine::other, "23505", 7, false},      // a duplicate key
        {DatabaseEngine::other, "40001", 1213, false},   // another engine's code means nothing here
        {DatabaseEngine::sqlite, "HY000", 13, true},     // SQLITE_FULL
        {DatabaseEngine::sqlite, "HY000", 19, false},    // SQLITE_CONSTRAINT
        {DatabaseEngine::mariadb, "08S01", 2013, true},  // lost during the statement
        {DatabaseEngine::mariadb, "HY000", 2006, true},  // gone, as older drivers say it
        {DatabaseEngine::mariadb, "HY000", 2013, true},
        {DatabaseEngine::mariadb, "70100", 1927, true},   // the connection killed
        {DatabaseEngine::mariadb, "08S01", 1053, true},   // the server shutting down
        {DatabaseEngine::mariadb, "40001", 1213, true},   // a deadlock's victim
        {DatabaseEngine::mariadb, "HY000", 1205, true},   // a lock wait timed out
        {DatabaseEngine::mariadb, "70100", 1317, false},  // a statement cancelled
        {DatabaseEngine::mariadb, "70100", 1969, false},  // past max_statement_time
        {DatabaseEngine::mariadb, "45000", 1644, false},  // refused by a trigger
        {DatabaseEngine::mariadb, "23000", 1062, false},  // a duplicate key
        {DatabaseEngine::mariadb, "HY000", 13, false},    // SQLite's code means nothing here
    };
    for (const auto& c : kCases) {
        const odbc::Status status = odbc::Status::Failed({{c.state, c.native, "message"}});
        EXPECT_EQ(EndsTheConnection(status, c.engine), c.ends)
            << c.state << " " << c.native << " on engine " << static_cast<int>(c.engine);
    }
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
