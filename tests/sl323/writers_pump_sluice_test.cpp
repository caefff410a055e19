// The pumping-station and sluice level writers: one row per station and time
// filled side by side, FLAG with database type 1, three decimals throughout.
#include "sl323/writers.h"
#include "tests/sl323/writers_fixture.h"

namespace writerstest {
namespace {

class PumpSluiceWriterTest : public ExtDbTest {
protected:
    std::string TimeEscape() const { return "{ts '2010-06-01 08:00:00'}"; }
    // The prefix with its dot, or nothing when the database has no owner prefix.
    std::string Owner() { return Db().OwnerPrefix().empty() ? "" : Db().OwnerPrefix() + "."; }
};

TEST_P(PumpSluiceWriterTest, BothSidesOfOneTimeShareARow)
{
    // The two numbers are the data types passed to the writer: 202 and 203 for the pump's upstream
    // and downstream levels, 204 and 205 for the sluice's.
    struct {
        const char* table;
        int upstream;
        int downstream;
        const char* upColumn;
        const char* downColumn;
    } cases[] = {{"ST_PUMP_R", 202, 203, "PPUPZ", "PPDWZ"}, {"ST_WAS_R", 204, 205, "UPZ", "DWZ"}};
    UseDatabase(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        // Both writers have the same signature, so one function pointer serves the pump and the
        // sluice case.
        const auto write = c.upstream == 202 ? WritePumpLevel : WriteSluiceLevel;
        write(Reading(BaseTime(), 4.25f), kStation, c.upstream);
        write(Reading(BaseTime(), 1.5f), kStation, c.downstream);
        // The two writes before share a time: the first inserts 4.25 and the second adds 1.5 to
        // the same row. This one is five minutes later and has no upstream partner, so it must
        // start a second row.
        write(Reading(MinutesAfterBase(5), 0.75f), kStation, c.downstream);

        const std::vector<huxtest::Row> rows = Rows(c.table, std::string(c.upColumn) + "," + c.downColumn);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_NEAR(Number(rows[0][0]), 4.25, 1e-6);
        EXPECT_NEAR(Number(rows[0][1]), 1.5, 1e-6);
        // The side not yet written stays NULL; a 0 here would pass for a real level.
        EXPECT_EQ(rows[1][0], huxtest::kNull);
        EXPECT_NEAR(Number(rows[1][1]), 0.75, 1e-6);
    }
}

// Every level is written with three decimals, by the INSERT and the UPDATE
// alike; FLAG is named only with database type 1.
TEST_P(PumpSluiceWriterTest, StatementTexts)
{
    // Types 0 and 2 share out the four data types without FLAG, and type 1 repeats all four with
    // it.
    struct {
        int type;
        int dataType;
        const char* insertPart;
        const char* updatePart;
    } cases[] = {
        {0, 202, "ST_PUMP_R (STCD,TM,PPUPZ) VALUES ('1204',", "ST_PUMP_R SET PPUPZ=3.100 WHERE"},
        {0, 203, "ST_PUMP_R (STCD,TM,PPDWZ) VALUES ('1204',", "ST_PUMP_R SET PPDWZ=3.100 WHERE"},
        {2, 204, "ST_WAS_R (STCD,TM,UPZ) VALUES ('1204',", "ST_WAS_R SET UPZ=3.100 WHERE"},
        {2, 205, "ST_WAS_R (STCD,TM,DWZ) VALUES ('1204',", "ST_WAS_R SET DWZ=3.100 WHERE"},
        {1, 202, "ST_PUMP_R (STCD,TM,PPUPZ,FLAG) VALUES ('1204',", "ST_PUMP_R SET PPUPZ=3.100, FLAG=1 WHERE"},
        {1, 203, "ST_PUMP_R (STCD,TM,PPDWZ,FLAG) VALUES ('1204',", "ST_PUMP_R SET PPDWZ=3.100, FLAG=1 WHERE"},
        {1, 204, "ST_WAS_R (STCD,TM,UPZ,FLAG) VALUES ('1204',", "ST_WAS_R SET UPZ=3.100, FLAG=1 WHERE"},
        {1, 205, "ST_WAS_R (STCD,TM,DWZ,FLAG) VALUES ('1204',", "ST_WAS_R SET DWZ=3.100, FLAG=1 WHERE"},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.insertPart);
        UseDatabase(c.type, "SIDES" + std::to_string(index++));
        // 202 and 203 go to the pump writer, 204 and 205 to the sluice writer.
        const auto write = c.dataType <= 203 ? WritePumpLevel : WriteSluiceLevel;
        write(Reading(BaseTime(), 3.1f, 1), kStation, c.dataType);
        // An identical sample still sends an UPDATE, so the four texts are probe, INSERT, probe,
        // UPDATE.
        write(Reading(BaseTime(), 3.1f, 1), kStation, c.dataType);

        const std::vector<std::string> statements = TakeStatements();
        ASSERT_EQ(statements.size(), 4u);
        const std::string flagTail = c.type == 1 ? ",1)" : ")";
        EXPECT_EQ(statements[1], "INSERT INTO " + Owner() + c.insertPart + TimeEscape() + ",3.100" + flagTail);
        // The comparison is exact, spaces included: these writers put spaces round the equals
        // signs of the WHERE clause, while the level writers' UPDATE has none.
        EXPECT_EQ(statements[3],
                  "UPDATE " + Owner() + c.updatePart + " STCD = '" + kStation + "' AND TM = " + TimeEscape());
    }
}

TEST_P(PumpSluiceWriterTest, FlagFollowsTheFlagWord)
{
    UseDatabase(1);
    WritePumpLevel(Reading(BaseTime(), 2.0f, 1), "P1", 202);
    // Among the flag words tried here, 1 gives FLAG 1 while 2 and 0 both give 0. Each sample has
    // its own station code, so no write updates another's row.
    WritePumpLevel(Reading(BaseTime(), 2.0f, 2), "P2", 203);
    WriteSluiceLevel(Reading(BaseTime(), 2.0f, 1), "S1", 204);
    WriteSluiceLevel(Reading(BaseTime(), 2.0f, 0), "S2", 205);
    EXPECT_EQ(Rows("ST_PUMP_R", "FLAG", "P1"), (std::vector<huxtest::Row>{{"1"}}));
    EXPECT_EQ(Rows("ST_PUMP_R", "FLAG", "P2"), (std::vector<huxtest::Row>{{"0"}}));
    EXPECT_EQ(Rows("ST_WAS_R", "FLAG", "S1"), (std::vector<huxtest::Row>{{"1"}}));
    EXPECT_EQ(Rows("ST_WAS_R", "FLAG", "S2"), (std::vector<huxtest::Row>{{"0"}}));
}

WRITERS_INSTANTIATE(PumpSluiceWriterTest);

}  // namespace
}  // namespace writerstest
