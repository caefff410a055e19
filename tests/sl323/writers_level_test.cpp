// The river and reservoir level writers: table by RTU type, trend against the
// previous reading, FLAG with database type 1, insert and update texts.
#include "huxhost/host_control.h"
#include "sl323/writers.h"
#include "tests/sl323/writers_fixture.h"

namespace writerstest {
namespace {

class LevelWriterTest : public ExtDbTest {
protected:
    // The ODBC timestamp form of BaseTime(); the two must change together.
    std::string TimeEscape() const { return "{ts '2010-06-01 08:00:00'}"; }
};

struct TrendCase {
    const char* name;
    bool hasPrevious;
    // Ignored when hasPrevious is false.
    float previous;
    int trend;
};

// The test writes 12.345 against each previous reading: 12.340 is 0.005 lower, so the trend rises;
// 12.350 is 0.005 higher, so it falls; 12.3455 differs by only 0.0005 and counts as steady. Having
// no previous reading gives steady too.
const TrendCase kTrendCases[] = {
    {"rising", true, 12.340f, kTrendRising},
    {"falling", true, 12.350f, kTrendFalling},
    {"within the band", true, 12.3455f, kTrendSteady},
    {"no previous reading", false, 0.0f, kTrendSteady},
};

TEST_P(LevelWriterTest, TrendAgainstThePreviousReading)
{
    UseDatabase(0);
    int sensor = 300;
    for (const TrendCase& c : kTrendCases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so each takes its own sensor and station, from 300 and
        // "T300" on. A reading stored for one case therefore cannot become the previous reading of
        // the next.
        const std::string station = "T" + std::to_string(sensor);
        if (c.hasPrevious) HostStoreReading(sensor, MinutesAfterBase(-5), c.previous);

        // The sensor number advances here, after the station name and the stored reading have used
        // it.
        WriteWaterLevel(Reading(BaseTime(), 12.345f, 0, sensor++), station, 5);

        const std::vector<huxtest::Row> rows = Rows("ST_RIVER_R", "Z,WPTN", station);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_NEAR(Number(rows[0][0]), 12.345, 1e-6);
        EXPECT_EQ(Number(rows[0][1]), c.trend);
    }
}

// Reservoirs (RTU type 2) have their own table; every other exported type
// writes river levels.
TEST_P(LevelWriterTest, TableFollowsTheRtuType)
{
    UseDatabase(0);
    const struct {
        int rtuType;
        const char* station;
    } cases[] = {{2, "R2"}, {5, "R5"}, {6, "R6"}, {7, "R7"}};
    // No reading is stored for the sensor in this test, so each row gets the steady trend, which
    // is the "6" expected below.
    for (const auto& c : cases) WriteWaterLevel(Reading(BaseTime(), 3.5f), c.station, c.rtuType);

    const std::vector<huxtest::Row> reservoir = Db().Query("SELECT STCD,RZ,RWPTN FROM " + Table("ST_RSVR_R"));
    ASSERT_EQ(reservoir.size(), 1u);
    // RZ is compared with itself, so this line checks only the code and the trend; the value is
    // checked next with a tolerance, whatever text the engine returns for it.
    EXPECT_EQ(reservoir[0], (huxtest::Row{"R2", reservoir[0][1], "6"}));
    EXPECT_NEAR(Number(reservoir[0][1]), 3.5, 1e-6);
    const std::vector<huxtest::Row> river =
        Db().Query("SELECT STCD,Z,WPTN FROM " + Table("ST_RIVER_R") + " ORDER BY STCD");
    // Three rows, not four: R2 must not appear among the river levels as well.
    ASSERT_EQ(river.size(), 3u);
    EXPECT_EQ(river[0][0], "R5");
    EXPECT_EQ(river[1][0], "R6");
    EXPECT_EQ(river[2][0], "R7");
    for (const huxtest::Row& row : river) EXPECT_EQ(row[2], "6");
}

TEST_P(LevelWriterTest, FlagColumnOnlyWithTypeOne)
{
    UseDatabase(1, "FLAGGED");
    WriteWaterLevel(Reading(BaseTime(), 3.5f, 1), "F1", 5);
    // Flag word 2 is not zero and yet gives FLAG 0, so a plain test for nonzero in the writer
    // would fail here.
    WriteWaterLevel(Reading(BaseTime(), 3.5f, 2), "F2", 2);
    EXPECT_EQ(Rows("ST_RIVER_R", "FLAG", "F1"), (std::vector<huxtest::Row>{{"1"}}));
    EXPECT_EQ(Rows("ST_RSVR_R", "FLAG", "F2"), (std::vector<huxtest::Row>{{"0"}}));
    const std::vector<std::string> inserts = TakeStatements();
    // Each write first probes for the row and then inserts it, so the INSERT texts stand at 1 and
    // 3. The reads through Rows are not observed and add nothing to the count.
    ASSERT_EQ(inserts.size(), 4u);
    EXPECT_NE(inserts[1].find("(STCD,TM,Z,WPTN,FLAG)"), std::string::npos) << inserts[1];
    EXPECT_NE(inserts[3].find("(STCD,TM,RZ,RWPTN,FLAG)"), std::string::npos) << inserts[3];

    for (const int type : {0, 2}) {
        SCOPED_TRACE(type);
        UseDatabase(type, "PLAIN" + std::to_string(type));
        WriteWaterLevel(Reading(BaseTime(), 3.5f, 1), "P5", 5);
        // The repeat finds the row and updates it, so both the INSERT and the UPDATE are checked
        // for the absence of FLAG. Four writes with a probe each make the 8 statements below.
        WriteWaterLevel(Reading(BaseTime(), 3.5f, 1), "P5", 5);
        WriteWaterLevel(Reading(BaseTime(), 3.5f, 1), "P2", 2);
        WriteWaterLevel(Reading(BaseTime(), 3.5f, 1), "P2", 2);
        EXPECT_EQ(Rows("ST_RIVER_R", "STCD", "P5").size(), 1u);
        EXPECT_EQ(Rows("ST_RSVR_R", "STCD", "P2").size(), 1u);
        const std::vector<std::string> statements = TakeStatements();
        EXPECT_EQ(statements.size(), 8u);
        for (const std::string& statement : statements)
            EXPECT_EQ(statement.find("FLAG"), std::string::npos) << statement;
    }
}

// The INSERT writes three decimals, the UPDATE the shortest form; a second
// sample of the same time updates the row, trend included.
TEST_P(LevelWriterTest, InsertThenUpdateTexts)
{
    // Both parts stop just before the time; the test adds the owner prefix, the timestamp and, for
    // an INSERT, the value, trend and flag. The value 3.1 must appear as 3.100 in the INSERT but
    // as 3.1 in the UPDATE.
    struct {
        int type;
        int rtuType;
        const char* insertPart;
        const char* updatePart;
    } cases[] = {
        {0, 5, "ST_RIVER_R (STCD,TM,Z,WPTN) VALUES ('1204',", "ST_RIVER_R SET Z=3.1, WPTN=5 WHERE STCD='1204' AND TM="},
        {1, 5, "ST_RIVER_R (STCD,TM,Z,WPTN,FLAG) VALUES ('1204',",
         "ST_RIVER_R SET Z=3.1, WPTN=5, FLAG=1 WHERE STCD='1204' AND TM="},
        {0, 2, "ST_RSVR_R (STCD,TM,RZ,RWPTN) VALUES ('1204',",
         "ST_RSVR_R SET RZ=3.1, RWPTN=5 WHERE STCD='1204' AND TM="},
        {1, 2, "ST_RSVR_R (STCD,TM,RZ,RWPTN,FLAG) VALUES ('1204',",
         "ST_RSVR_R SET RZ=3.1, RWPTN=5, FLAG=1 WHERE STCD='1204' AND TM="},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.insertPart);
        UseDatabase(c.type, "LEVEL" + std::to_string(index));
        // The database name above and this number use the same index before it advances: LEVEL0
        // goes with sensor 400. A reused sensor would bring along the 3.0 stored by the case
        // before, and the first write would no longer be steady.
        const int sensor = 400 + index++;
        const std::string owner = Db().OwnerPrefix().empty() ? "" : Db().OwnerPrefix() + ".";
        const std::string flagTail = c.type == 1 ? ",1)" : ")";

        WriteWaterLevel(Reading(BaseTime(), 3.1f, 1, sensor), kStation, c.rtuType);
        // The first write had no previous reading and stored trend 6. With 3.0 five minutes
        // earlier, the same 3.1 now rises, so the UPDATE must change the trend to 5.
        HostStoreReading(sensor, MinutesAfterBase(-5), 3.0f);
        WriteWaterLevel(Reading(BaseTime(), 3.1f, 1, sensor), kStation, c.rtuType);

        const std::vector<std::string> statements = TakeStatements();
        // In order: probe, INSERT, probe, UPDATE.
        ASSERT_EQ(statements.size(), 4u);
        EXPECT_EQ(statements[1], "INSERT INTO " + owner + c.insertPart + TimeEscape() + ",3.100,6" + flagTail);
        EXPECT_EQ(statements[3], "UPDATE " + owner + c.updatePart + TimeEscape());
        const std::string table = c.rtuType == 2 ? "ST_RSVR_R" : "ST_RIVER_R";
        const std::string trendColumn = c.rtuType == 2 ? "RWPTN" : "WPTN";
        EXPECT_EQ(Rows(table, trendColumn), (std::vector<huxtest::Row>{{"5"}}));
    }
}

WRITERS_INSTANTIATE(LevelWriterTest);

}  // namespace
}  // namespace writerstest
