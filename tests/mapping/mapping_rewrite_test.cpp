// The rewrite of HUXTOSLID as a whole: the rows as given, find then update
// or insert, and a failure that stops it, rolls it back and says so.
#include "mapping/mapping_rewrite.h"

#include <sqlext.h>

#include <utility>
#include <vector>

#include "core/plugin_state.h"
#include "host/huxbase.h"
#include "huxhost/host_control.h"
#include "mapping/huxtoslid.h"
#include "mapping/mapping_store.h"
#include "tests/support/files.h"
#include "tests/support/sl323_databases.h"
#include "tests/support/sql_connection.h"
#include "tests/support/waiting.h"
#include "tests/support/work_dir.h"

namespace {

using Mapping = std::pair<int, std::string>;

class MappingRewriteTest : public huxtest::WorkDirTest {
protected:
    void SetUp() override
    {
        WorkDirTest::SetUp();
        RecordWorkingDirectory();
        ASSERT_TRUE(EnsureMappingTable());
    }

    std::vector<Mapping> Table()
    {
        std::vector<Mapping> mappings;
        for (const huxtest::Row& row : Host().Query("SELECT RTUID, SLID FROM HUXTOSLID ORDER BY RTUID"))
            mappings.emplace_back(std::stoi(row.at(0)), row.at(1));
        return mappings;
    }

    huxtest::SqlConnection& Host()
    {
        if (!m_host)
            m_host = std::make_unique<huxtest::SqlConnection>("DRIVER={SQLite3};Database=" + PathIn(kHostDatabaseFile) +
                                                              ";");
        return *m_host;
    }

    void Fill(const std::vector<Mapping>& mappings)
    {
        for (const auto& [rtuId, code] : mappings) {
            CHUXTOSLID record;
            record.m_rtuId = rtuId;
            record.m_stationCode = code;
            ExecuteMapping(kOpInsert, record);
        }
    }

    // Inserting this RTU fails.
    void RefuseInsertOf(int rtuId)
    {
        Host().Exec("CREATE TRIGGER refuse BEFORE INSERT ON HUXTOSLID WHEN NEW.RTUID = " + std::to_string(rtuId) +
                    " BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    }

private:
    std::unique_ptr<huxtest::SqlConnection> m_host;
};

TEST_F(MappingRewriteTest, TheTableHoldsExactlyTheRows)
{
    Fill({{1, "old"}, {9, "gone"}});
    EXPECT_EQ(RewriteMappingTable({{30, "60'101"}, {1, "水文站"}, {20, ""}}), RewriteOutcome::written);
    EXPECT_EQ(Table(), std::vector<Mapping>({{1, "水文站"}, {20, ""}, {30, "60'101"}}));
}

TEST_F(MappingRewriteTest, NoRowsEmptyTheTable)
{
    Fill({{1, "old"}});
    EXPECT_EQ(RewriteMappingTable({}), RewriteOutcome::written);
    EXPECT_TRUE(Table().empty());
}

// The find after the delete sees the rows written before it in the same
// rewrite: a second row of one RTU updates the first.
TEST_F(MappingRewriteTest, ARowOfAnRtuWrittenBeforeIsUpdated)
{
    EXPECT_EQ(RewriteMappingTable({{5, "first"}, {6, "x"}, {5, "second"}}), RewriteOutcome::written);
    EXPECT_EQ(Table(), std::vector<Mapping>({{5, "second"}, {6, "x"}}));
}

TEST_F(MappingRewriteTest, AFailureStopsTheRewriteAndLeavesTheTableAsItWas)
{
    Fill({{1, "A"}, {2, "B"}});
    RefuseInsertOf(3);
    EXPECT_EQ(RewriteMappingTable({{1, "A2"}, {3, "C"}, {4, "D"}}), RewriteOutcome::unchanged);
    EXPECT_EQ(Table(), std::vector<Mapping>({{1, "A"}, {2, "B"}}));
    const std::string log = HostReadLog();
    EXPECT_NE(log.find("SL323 HUXTOSLID Error SQL: INSERT INTO HUXTOSLID (RTUID,SLID) VALUES (3,?)"), std::string::npos)
        << log;
    EXPECT_NE(log.find("refused by the test"), std::string::npos) << "with its diagnostics: " << log;
    EXPECT_EQ(log.find("VALUES (4"), std::string::npos) << log;

    Host().Exec("DROP TRIGGER refuse");
    EXPECT_EQ(RewriteMappingTable({{4, "D"}}), RewriteOutcome::written) << "the host reconnects";
    EXPECT_EQ(Table(), std::vector<Mapping>({{4, "D"}}));
}

TEST_F(MappingRewriteTest, AHostDatabaseThatCannotBeReachedIsLeftUnchanged)
{
    Fill({{1, "A"}});
    HostSettings settings = HostCurrentSettings();
    const HostSettings reachable = settings;
    settings.hostDatabaseDriver = "NoSuchDriver";
    CloseDB();
    HostConfigure(settings);
    EXPECT_EQ(RewriteMappingTable({{2, "B"}}), RewriteOutcome::unchanged);
    HostConfigure(reachable);
    EXPECT_EQ(Table(), std::vector<Mapping>({{1, "A"}}));
}

// A driver that takes no transaction statement runs the rewrite statement
// by statement; a failure after the delete then leaves the table partly
// written, and says so. Here the host connection is already inside a
// transaction, which SQLite refuses to begin again.
TEST_F(MappingRewriteTest, WithoutATransactionAFailureAfterTheDeleteIsAPartialWrite)
{
    Fill({{1, "A"}});
    RefuseInsertOf(3);
    SQLHSTMT statement = LockHSTMT();
    ASSERT_NE(statement, nullptr);
    ASSERT_TRUE(
        SQL_SUCCEEDED(SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>("BEGIN")), SQL_NTS)));
    UnLockHSTMT(statement);
    EXPECT_EQ(RewriteMappingTable({{2, "B"}, {3, "C"}}), RewriteOutcome::partlyWritten);
}

}  // namespace
