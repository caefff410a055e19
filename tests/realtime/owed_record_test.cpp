// The record of what the external database is owed: its lines, and the
// record that survives a restart, keeps what is owed again while a catch-up
// runs, and leaves no temporary behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/owed_record_file.h"
#include "realtime/owed_station_days.h"
#include "tests/support/files.h"
#include "tests/support/host_log.h"
#include "tests/support/work_dir.h"

namespace {

struct LineCase {
    std::string key;
    std::string line;
};

class OwedRecordTest : public huxtest::WorkDirTest {
protected:
    std::string File() const { return PathIn("owed.txt"); }
};

TEST(OwedRecordLine, KeysOfAnyBytesComeBackWhole)
{
    const std::vector<LineCase> cases = {
        {"1204", "2010-06-01\t1204"},     {"", "2010-06-01\t"},
        {"a b", "2010-06-01\ta b"},       {"50%\t\r\nx", "2010-06-01\t50%25%09%0D%0Ax"},
        {"水文站", "2010-06-01\t水文站"},
    };
    for (const LineCase& c : cases) {
        const std::string text = FormatOwedRecordLine({{2010, 6, 1}, c.key});
        EXPECT_EQ(text, c.line);
        const std::optional<OwedRecordLine> back = ParseOwedRecordLine(text);
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(back->stationKey, c.key);
        EXPECT_EQ(back->day, (CalendarDay{2010, 6, 1}));
    }
}

TEST(OwedRecordLine, LinesThatAreNotLaidOutSoAreRefused)
{
    for (const std::string text : {"", "2010-06-01", "2010-06-01 1204", "2010-13-01\t1204", "2010-02-30\t1204",
                                   "x\t1204", "2010-06-01\t12%4", "2010-06-01\t12%"})
        EXPECT_FALSE(ParseOwedRecordLine(text)) << text;
}

TEST_F(OwedRecordTest, WhatIsOwedSurvivesARestartByDay)
{
    {
        OwedStationDays record(File());
        record.Load();
        record.Owe("1204", CDateTime(2010, 6, 1, 23, 55, 0));
        record.Owe("1204", CDateTime(2010, 6, 1, 0, 5, 0));
        record.Owe("1204", CDateTime(2010, 6, 2, 0, 0, 0));
        record.Owe("1300", CDateTime(2010, 6, 1, 8, 0, 0));
        EXPECT_FALSE(huxtest::FileExists(File())) << "written by the flush, not per sample";
        record.Flush();
    }
    EXPECT_FALSE(huxtest::FileExists(File() + ".tmp"));
    OwedStationDays again(File());
    again.Load();
    std::vector<std::string> lines;
    for (const OwedMark& owed : again.Take())
        lines.push_back(FormatOwedRecordLine({CalendarDayOf(owed.stationDay.Start()), owed.stationDay.stationKey}));
    EXPECT_EQ(lines, (std::vector<std::string>{"2010-06-01\t1204", "2010-06-02\t1204", "2010-06-01\t1300"}));
    EXPECT_EQ(huxtest::FileMode(File()), 0600u);
}

TEST_F(OwedRecordTest, ADayOwedAgainDuringTheCatchUpStaysOwed)
{
    OwedStationDays record(File());
    record.Owe("1204", CDateTime(2010, 6, 1, 8, 0, 0));
    record.Owe("1300", CDateTime(2010, 6, 1, 8, 0, 0));
    const std::vector<OwedMark> taken = record.Take();
    record.Owe("1204", CDateTime(2010, 6, 1, 9, 0, 0));
    record.Clear(taken);
    const std::vector<OwedMark> left = record.Take();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].stationDay.stationKey, "1204");
    OwedStationDays reread(File());
    reread.Load();
    EXPECT_EQ(reread.Count(), 1u);
}

// A record as the release before the intake journal wrote it: LF line
// ends, keys percent-encoded. An upgrade owes every day it owed.
TEST_F(OwedRecordTest, ARecordOfTheReleaseBeforeIsReadAsItWasWritten)
{
    huxtest::WriteFile(File(), "2010-06-01\t1204\n2010-06-02\t1204\n2010-06-01\t50%25%09x\n");
    OwedStationDays record(File());
    record.Load();
    std::vector<std::string> keys;
    for (const OwedMark& owed : record.Take()) keys.push_back(owed.stationDay.stationKey);
    EXPECT_EQ(keys, (std::vector<std::string>{"1204", "1204", "50%\tx"}));
    EXPECT_TRUE(huxtest::HostLogLinesWith("SL323: ").empty());
}

// A record edited by hand or cut short: CR LF line ends and blank lines
// are read as the lines they are; a line that names no station-day is
// logged with its number and written back with the record, never dropped.
TEST_F(OwedRecordTest, ARecordEditedByHandOwesItsDaysAndKeepsItsBrokenLines)
{
    huxtest::WriteFile(File(), "2010-06-01\t1204\r\n\r\n2010-06-02\t1204\r\n   \njunk\n2010-06-0\n2010-06-03\t1300");
    OwedStationDays record(File());
    record.Load();
    EXPECT_EQ(record.Count(), 3u);
    EXPECT_EQ(huxtest::HostLogLinesWith("names no station-day").size(), 2u);
    EXPECT_EQ(huxtest::HostLogLinesWith("SL323: line 5 of " + File() +
                                        " names no station-day; it is kept in the "
                                        "record: junk")
                  .size(),
              1u);
    EXPECT_EQ(huxtest::HostLogLinesWith("SL323: line 6 of ").size(), 1u);

    record.Owe("1300", CDateTime(2010, 6, 4, 8, 0, 0));
    record.Flush();
    EXPECT_EQ(huxtest::ReadFile(File()),
              "2010-06-01\t1204\n2010-06-02\t1204\n2010-06-03\t1300\n2010-06-04\t1300\njunk\n2010-06-0\n");
}

// Many broken lines are named by their first five and a count.
TEST_F(OwedRecordTest, ARecordOfManyBrokenLinesIsLoggedInSixLines)
{
    std::string text = "2010-06-01\t1204\n";
    for (int i = 0; i < 100000; ++i) text += "x\n";
    huxtest::WriteFile(File(), text);
    OwedStationDays record(File());
    record.Load();
    EXPECT_EQ(record.Count(), 1u);
    EXPECT_EQ(huxtest::HostLogLinesWith("names no station-day; it is kept").size(), 5u);
    EXPECT_EQ(huxtest::HostLogLinesWith("SL323: 99995 more lines of " + File() +
                                        " name no station-day; they are kept in the record")
                  .size(),
              1u);
}

// A record that cannot be written keeps what it owes in memory and tries at
// every flush; at exit, still unwritable, it puts every owed line in the log.
TEST_F(OwedRecordTest, ARecordThatCannotBeWrittenLogsWhatItOwesAtExit)
{
    const std::string unwritable = PathIn("missing-folder/owed.txt");
    OwedStationDays record(unwritable);
    record.Owe("1204", CDateTime(2010, 6, 1, 8, 0, 0));
    record.Flush();
    record.Owe("水文站", CDateTime(2010, 6, 2, 8, 0, 0));
    record.Flush();
    EXPECT_EQ(huxtest::HostLogLinesWith("SL323: cannot write " + unwritable).size(), 1u);
    record.WriteBeforeExit();
    EXPECT_EQ(huxtest::HostLogLinesWith("SL323: " + unwritable +
                                        " could not be written before the exit; the 2 station-days it owes follow")
                  .size(),
              1u);
    EXPECT_EQ(huxtest::HostLogLinesWith("SL323: owed, not in the record: 2010-06-01\t1204").size(), 1u);
    EXPECT_EQ(huxtest::HostLogLinesWith("SL323: owed, not in the record: 2010-06-02\t水文站").size(), 1u);

    OwedStationDays writable(File());
    writable.Owe("1204", CDateTime(2010, 6, 1, 8, 0, 0));
    writable.Flush();
    writable.WriteBeforeExit();
    EXPECT_EQ(huxtest::HostLogLinesWith("owed, not in the record").size(), 2u) << "a written record logs nothing";
}

TEST_F(OwedRecordTest, AMissingFileOwesNothing)
{
    OwedStationDays record(File());
    record.Load();
    EXPECT_EQ(record.Count(), 0u);
    EXPECT_TRUE(ReadOwedRecordFile(File()).empty());
}

}  // namespace
