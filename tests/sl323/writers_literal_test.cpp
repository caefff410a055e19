// A station code holding single quotes reaches every writer's statements as
// an SQL literal, with each quote doubled: its rows are written under the
// code as it is, inserted first and then updated, and nothing fails.
#include <functional>
#include <utility>
#include <vector>

#include "huxhost/host_control.h"
#include "sl323/writers.h"
#include "tests/sl323/writers_fixture.h"

namespace writerstest {
namespace {

class QuotedCodeTest : public ExtDbTest {};

// One writer with the code it is given. The literal is the code with each quote doubled and one
// more quote at either end, so a code of two quotes becomes six.
struct QuotedCodeCase {
    const char* writer;
    int databaseType;
    std::string code;
    std::string literal;  // as every statement must carry it
    // Writes the station's row twice, so that the second write updates it.
    std::function<void(const std::string& code)> writeTwice;
    const char* table;
    // The values expected after both writes, not after the first alone.
    std::vector<std::pair<const char*, double>> columns;
};

TEST_P(QuotedCodeTest, EveryWriterWritesACodeWithQuotesAsALiteral)
{
    const CDateTime time = BaseTime();
    const std::vector<QuotedCodeCase> cases = {
        {"rainfall",
         0,
         "12'4",
         "'12''4'",
         [&](const std::string& code) {
             WriteRainfall(Reading(time, 1.0f), code);
             // The first write has no previous reading and inserts an increment of 0. With 0.5
             // stored five minutes before, the second computes 1.0 - 0.5 = 0.5 and the interval
             // 0.05, so the expected values can come only from the update.
             HostStoreReading(kSensor, time - CDateTimeSpan(0, 0, 5, 0), 0.5f);
             WriteRainfall(Reading(time, 1.0f), code);
         },
         "ST_PPTN_R",
         {{"DRP", 0.5}, {"INTV", 0.05}}},
        {"reservoir level",
         1,
         "O'Neil",
         "'O''Neil'",
         [&](const std::string& code) {
             WriteWaterLevel(Reading(time, 2.5f), code, kRtuReservoir);
             WriteWaterLevel(Reading(time, 2.75f), code, kRtuReservoir);
         },
         "ST_RSVR_R",
         {{"RZ", 2.75}}},
        {"river level",
         0,
         "''",
         "''''''",
         [&](const std::string& code) {
             WriteWaterLevel(Reading(time, 1.5f), code, kRtuRiver);
             WriteWaterLevel(Reading(time, 1.25f), code, kRtuRiver);
         },
         "ST_RIVER_R",
         {{"Z", 1.25}}},
        {"pumping-station levels",
         1,
         "P'1'",
         "'P''1'''",
         [&](const std::string& code) {
             WritePumpLevel(Reading(time, 3.0f), code, kDataPumpUpstream);
             // The upstream write inserts the row and this one updates it. That PPUPZ still reads
             // 3.0 afterwards shows that the update leaves the other side's column alone.
             WritePumpLevel(Reading(time, 0.5f), code, kDataPumpDownstream);
         },
         "ST_PUMP_R",
         {{"PPUPZ", 3.0}, {"PPDWZ", 0.5}}},
        {"sluice levels",
         0,
         "'1204",
         "'''1204'",
         [&](const std::string& code) {
             WriteSluiceLevel(Reading(time, 2.0f), code, kDataSluiceUpstream);
             WriteSluiceLevel(Reading(time, 1.0f), code, kDataSluiceDownstream);
         },
         "ST_WAS_R",
         {{"UPZ", 2.0}, {"DWZ", 1.0}}},
        {"ST_V_R",
         1,
         "V'",
         "'V'''",
         [&](const std::string& code) {
             WriteFactV(Reading(time, 4.0f), code);
             WriteFactV(Reading(time, 4.5f), code);
         },
         "ST_V_R",
         {{"FACTV", 4.5}}},
    };
    int fresh = 0;
    for (const QuotedCodeCase& c : cases) {
        SCOPED_TRACE(c.writer);
        UseDatabase(c.databaseType, "QUOTED" + std::to_string(++fresh));
        // Discards texts left from an earlier case, for instance one that stopped before its own
        // check, so that the count of four below holds.
        TakeStatements();
        c.writeTwice(c.code);

        // STCD comes first, so the value of columns[i] is found at index i + 1 of the row.
        std::string columns = "STCD";
        for (const auto& [column, value] : c.columns) columns += std::string(",") + column;
        // There is no WHERE, so a row stored under a wrongly quoted code would show up too; a
        // single row also proves that the second write updated instead of inserting.
        const std::vector<huxtest::Row> rows = Db().Query("SELECT " + columns + " FROM " + Table(c.table));
        ASSERT_EQ(rows.size(), 1u);
        // The doubling exists only in the SQL text: the engine must store the code with its
        // original quotes.
        EXPECT_EQ(rows[0][0], c.code);
        for (size_t i = 0; i < c.columns.size(); ++i)
            EXPECT_NEAR(Number(rows[0][i + 1]), c.columns[i].second, 1e-6) << c.columns[i].first;
        const std::vector<std::string> statements = TakeStatements();
        ASSERT_EQ(statements.size(), 4u) << "a probe and a write, twice";
        for (const std::string& statement : statements)
            EXPECT_NE(statement.find(c.literal), std::string::npos) << statement;
        EXPECT_TRUE(HostLogLinesWith("SL323 Error SQL: ").empty());
    }
}

WRITERS_INSTANTIATE(QuotedCodeTest);

}  // namespace
}  // namespace writerstest
