// The ST_V_R writer of database type 1.
#include "sl323/writers.h"
#include "tests/sl323/writers_fixture.h"

namespace writerstest {
namespace {

// Adds nothing to ExtDbTest but a suite name of its own, under which the cases are instantiated
// for each engine.
class FactVWriterTest : public ExtDbTest {};

TEST_P(FactVWriterTest, InsertedWithThreeDecimalsUpdatedInShortForm)
{
    UseDatabase(1);
    const std::string table = Table("ST_V_R");
    const std::string time = "{ts '2010-06-01 08:00:00'}";

    // The test values are exact in binary floating point, so the expected statement texts do not
    // depend on rounding.
    WriteFactV(Reading(BaseTime(), 0.25f), kStation);
    // Read before the second write, which overwrites this value.
    EXPECT_NEAR(Number(Rows("ST_V_R", "FACTV").at(0).at(0)), 0.25, 1e-6);
    WriteFactV(Reading(BaseTime(), 0.5f), kStation);

    const std::vector<huxtest::Row> rows = Rows("ST_V_R", "FACTV");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NEAR(Number(rows[0][0]), 0.5, 1e-6);
    const std::vector<std::string> statements = TakeStatements();
    // Each write first looks the key up, then inserts or updates. Two writes thus give SELECT,
    // INSERT, SELECT, UPDATE, and the update is at index 3.
    ASSERT_EQ(statements.size(), 4u);
    EXPECT_EQ(statements[0], "SELECT STCD,TM FROM " + table + " WHERE STCD='" + kStation + "' AND TM=" + time);
    EXPECT_EQ(statements[1],
              "INSERT INTO " + table + " (STCD,TM,FACTV) VALUES ('" + kStation + "'," + time + ",0.250)");
    EXPECT_EQ(statements[3], "UPDATE " + table + " SET FACTV=0.5 WHERE STCD='" + kStation + "' AND TM=" + time);
}

TEST_P(FactVWriterTest, QuotedStationCodeAndShortUpdate)
{
    UseDatabase(1);
    WriteFactV(Reading(BaseTime(), 0.75f), "V'1");
    // The second write finds the row only if the lookup quotes the code correctly as well.
    WriteFactV(Reading(BaseTime(), 0.25f), "V'1");
    const std::vector<std::string> statements = TakeStatements();
    ASSERT_EQ(statements.size(), 4u);
    EXPECT_EQ(statements[3],
              "UPDATE " + Table("ST_V_R") + " SET FACTV=0.25 WHERE STCD='V''1' AND TM={ts '2010-06-01 08:00:00'}");
    // Rows() puts the station code into its text unchanged, so a code with a quote needs this
    // query without a WHERE.
    const std::vector<huxtest::Row> rows = Db().Query("SELECT STCD,FACTV FROM " + Table("ST_V_R"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "V'1");
    EXPECT_NEAR(Number(rows[0][1]), 0.25, 1e-6);
}

WRITERS_INSTANTIATE(FactVWriterTest);

}  // namespace
}  // namespace writerstest
