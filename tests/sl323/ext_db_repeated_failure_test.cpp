// A failure that every sample meets (here: its table is gone) is logged in
// full once, then counted: a line each hour of the host's clock while it
// lasts, one when the statement works again. Two failures keep their own
// lines.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/domain_types.h"
#include "core/repeated_failures.h"
#include "huxhost/host_control.h"
#include "sl323/writers.h"
#include "tests/sl323/writers_fixture.h"

namespace writerstest {
namespace {

constexpr const char* kErrorPrefix = "SL323 Error SQL: ";
constexpr const char* kReservoir = "1501";
constexpr int kSamples = 6;

struct Station {
    const char* code;
    RtuType type;
    const char* table;
};
const Station kRiver{kStation, kRtuRiver, "ST_RIVER_R"};
const Station kLake{kReservoir, kRtuReservoir, "ST_RSVR_R"};

class ExtDbRepeatedFailureTest : public ExtDbTest {
protected:
    void SetUp() override
    {
        ExtDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        UseDatabase(0);
    }

    void TakeAway(const Station& station) { ASSERT_TRUE(Db().Sql().Exec(Rename(station.table, Away(station)))); }
    void Restore(const Station& station) { ASSERT_TRUE(Db().Sql().Exec(Rename(Away(station), station.table))); }

    // One level of each station, five minutes after the last.
    void WriteLevels(int count)
    {
        for (int i = 0; i < count; ++i, ++m_written) {
            for (const Station& station : {kRiver, kLake})
                WriteWaterLevel(Reading(MinutesAfterBase(5 * m_written), 1.0f + m_written), station.code, station.type);
        }
    }

    static void HourLater(int hours) { HostSetClock(BaseTime() + CDateTimeSpan(0, hours, 0, 0)); }

    // The statements logged after kErrorPrefix, of the table.
    static std::vector<std::string> LoggedStatements(const std::string& table)
    {
        std::vector<std::string> statements;
        for (const std::string& line : HostLogLinesWith(kErrorPrefix)) {
            if (line.find(table) != std::string::npos)
                statements.push_back(line.substr(std::string(kErrorPrefix).size()));
        }
        return statements;
    }

    static std::vector<std::string> Lines(const char* form, unsigned long count, const std::vector<std::string>& texts)
    {
        std::vector<std::string> lines;
        for (const std::string& text : texts) {
            char line[512];
            std::snprintf(line, sizeof line, form, count, text.substr(0, kFailureStatementShown).c_str());
            lines.push_back(line);
        }
        return lines;
    }

    static std::vector<std::string> CountLines() { return HostLogLinesWith("SL323: the same failure "); }
    static std::vector<std::string> EndLines() { return HostLogLinesWith("SL323: the failure ended "); }

private:
    std::string Away(const Station& station) const { return std::string(station.table) + "_AWAY"; }
    std::string Rename(const std::string& from, const std::string& to) const
    {
        return "ALTER TABLE " + Table(from) + " RENAME TO " + to;
    }

    int m_written = 0;
};

TEST_P(ExtDbRepeatedFailureTest, AMissingTableIsLoggedOnceThenCountedHourlyUntilItIsBack)
{
    TakeAway(kRiver);
    TakeAway(kLake);
    WriteLevels(kSamples);

    // The probe and the INSERT of each table, once each, with their
    // diagnostics and one hint per table.
    const std::string river = Table(kRiver.table);
    const std::string lake = Table(kLake.table);
    const std::vector<std::string> riverStatements = LoggedStatements(river);
    const std::vector<std::string> lakeStatements = LoggedStatements(lake);
    ASSERT_EQ(riverStatements.size(), 2u);
    ASSERT_EQ(lakeStatements.size(), 2u);
    EXPECT_EQ(riverStatements[0].rfind("SELECT ", 0), 0u) << riverStatements[0];
    EXPECT_EQ(riverStatements[1].rfind("INSERT INTO ", 0), 0u) << riverStatements[1];
    EXPECT_EQ(HostLogLinesWith("SQLSTATE=").size(), HostLogLinesWith(kErrorPrefix).size())
        << "one diagnostic record each";
    EXPECT_EQ(HostLogLinesWith("SL323 hint: the external database has no table ").size(), 2u);
    EXPECT_TRUE(CountLines().empty());

    // Within the hour nothing more; past it, one line per failure.
    HourLater(0);
    WriteLevels(1);
    EXPECT_TRUE(CountLines().empty());
    HourLater(1);
    WriteLevels(1);
    std::vector<std::string> expected = Lines(kSameFailureLog, kSamples, riverStatements);
    for (const std::string& line : Lines(kSameFailureLog, kSamples, lakeStatements)) expected.push_back(line);
    std::vector<std::string> counted = CountLines();
    std::sort(counted.begin(), counted.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(counted, expected);
    EXPECT_EQ(LoggedStatements(river).size(), 2u);

    // The river's table is back: its two failures end; the lake's go on.
    Restore(kRiver);
    WriteLevels(2);
    EXPECT_EQ(EndLines(), Lines(kFailureEndedLog, kSamples + 1, riverStatements));
    EXPECT_EQ(Rows(kRiver.table, "Z").size(), 2u);
    HourLater(2);
    WriteLevels(1);
    EXPECT_EQ(CountLines().size(), 4u + 2u);
    EXPECT_EQ(LoggedStatements(lake).size(), 2u);
    EXPECT_EQ(LoggedStatements(river).size(), 2u);

    // Gone again later: a new failure, logged in full.
    TakeAway(kRiver);
    WriteLevels(1);
    EXPECT_EQ(LoggedStatements(river).size(), 4u);
}

TEST(FailureFormTest, ValuesAreBlankedNamesAreKept)
{
    const struct {
        const char* text;
        const char* form;
    } cases[] = {
        {"SELECT STCD,TM FROM WDS.ST_RIVER_R WHERE STCD='1204' AND TM={ts '2010-06-01 08:05:00'}",
         "SELECT STCD,TM FROM WDS.ST_RIVER_R WHERE STCD='?' AND TM={ts '?'}"},
        {"INSERT INTO ST_PPTN_R (STCD,TM,DRP,INTV) VALUES ('12''4',{ts '2010-06-01 08:05:00'},0.5,-0.05)",
         "INSERT INTO ST_PPTN_R (STCD,TM,DRP,INTV) VALUES ('?',{ts '?'},?,-?)"},
        {"UPDATE SL_1204 SET Z2=3.25 WHERE X1 = 7", "UPDATE SL_1204 SET Z2=? WHERE X1 = ?"},
        {"no such table: WDS.ST_PPTN_R", "no such table: WDS.ST_PPTN_R"},
        {"value too long for type character(8)", "value too long for type character(?)"},
        {"unclosed 'literal", "unclosed '?'"},
    };
    for (const auto& c : cases) EXPECT_EQ(FailureForm(c.text), c.form) << c.text;
}

WRITERS_INSTANTIATE(ExtDbRepeatedFailureTest);

}  // namespace
}  // namespace writerstest
