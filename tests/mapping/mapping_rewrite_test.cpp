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
#include "tests/support/store_results.h"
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
        ASSERT_EQ(EnsureMappingTable().kind(), huxtest::kDone);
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
    EXPECT_EQ(RewriteMappingTable({{30, "60'101"}, {1, "水文站"}, {20, ""}}).result.kind(), huxtest::kDone);
    EXPECT_EQ(Table(), std::vector<Mapping>({{1, "水文站"}, {20, ""}, {30, "60'101"}}));
}

TEST_F(MappingRewriteTest, NoRowsEmptyTheTable)
{
    Fill({{1, "old"}});
    EXPECT_EQ(RewriteMappingTable({}).result.kind(), huxtest::kDone);
    EXPECT_TRUE(Table().empty());
}

// The find after the delete sees the rows written before it in the same
// rewrite: a second row of one RTU updates the first.
TEST_F(MappingRewriteTest, ARowOfAnRtuWrittenBeforeIsUpdated)
{
    EXPECT_EQ(RewriteMappingTable({{5, "first"}, {6, "x"}, {5, "second"}}).result.kind(), huxtest::kDone);
    EXPECT_EQ(Table(), std::vector<Mapping>({{5, "second"}, {6, "x"}}));
}

TEST_F(MappingRewriteTest, AFailureStopsTheRewriteAndLeavesTheTableAsItWas)
{
    Fill({{1, "A"}, {2, "B"}});
    RefuseInsertOf(3);
    const MappingRewrite refused = RewriteMappingTable({{1, "A2"}, {3, "C"}, {4, "D"}});
    EXPECT_EQ(refused.result.kind(), huxtest::kFailed);
    EXPECT_FALSE(refused.partlyWritten);
    EXPECT_EQ(Table(), std::vector<Mapping>({{1, "A"}, {2, "B"}}));
    const std::string log = HostReadLog();
    EXPECT_NE(log.find("SL323 HUXTOSLID Error SQL: INSERT INTO HUXTOSLID (RTUID,SLID) VALUES (3,?)"), std::string::npos)
        << log;
    EXPECT_NE(log.find("refused by the test"), std::string::npos) << "with its diagnostics: " << log;
    EXPECT_EQ(log.find("VALUES (4"), std::string::npos) << log;

    Host().Exec("DROP TRIGGER refuse");
    EXPECT_EQ(RewriteMappingTable({{4, "D"}}).result.kind(), huxtest::kDone) << "the host reconnects";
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
    const MappingRewrite unreached = RewriteMappingTable({{2, "B"}});
    EXPECT_EQ(unreached.result.kind(), huxtest::kUnreachable);
    EXPECT_FALSE(unreached.partlyWritten);
    HostConfigure(reachable);
    EXPECT_EQ(Table(), std::vector<Mapping>({{1, "A"}}));
}

// A connection that takes no transaction runs the rewrite statement by
// statement; a failure after the delete then leaves the table partly
// written, and says so. Here the driver manager refuses to turn autocommit
// off because another statement of the host connection awaits its data.
TEST_F(MappingRewriteTest, WithoutATransactionAFailureAfterTheDeleteIsAPartialWrite)
{
    Fill({{1, "A"}});
    RefuseInsertOf(3);
    SQLHSTMT waiting = LockHSTMT();
    ASSERT_NE(waiting, nullptr);
    SQLLEN dataAtExecution = SQL_DATA_AT_EXEC;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLBindParameter(waiting, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0,
                                               reinterpret_cast<SQLPOINTER>(1), 0, &dataAtExecution)));
    ASSERT_EQ(SQLExecDirect(waiting, reinterpret_cast<SQLCHAR*>(const_cast<char*>("SELECT ?")), SQL_NTS),
              SQL_NEED_DATA);
    const MappingRewrite partly = RewriteMappingTable({{2, "B"}, {3, "C"}});
    UnLockHSTMT(waiting);
    EXPECT_EQ(partly.result.kind(), huxtest::kFailed);
    EXPECT_TRUE(partly.partlyWritten);
    EXPECT_EQ(Table(), std::vector<Mapping>({{2, "B"}}));
}

}  // namespace
