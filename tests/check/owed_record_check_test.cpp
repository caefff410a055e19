// What the external database is owed, as a line of its own: read from
// SLData/owed_station_days.txt as it stands, without loading the plug-in,
// and left as it was. A record with lines that name no station-day fails,
// since what they owe is never sent.
#include <unistd.h>

#include <algorithm>
#include <sys/stat.h>

#include "base/owed_record_file.h"
#include "tests/check/first_run_fixture.h"
#include "tests/support/files.h"

namespace firstrun {
namespace {

constexpr const char* kOwedCheck = "owed";
constexpr const char* kCatchUpOn = "[CATCHUP]\nENABLE=1\n";

std::string Line(const CalendarDay& day, const std::string& station)
{
    return FormatOwedRecordLine({day, station}) + "\n";
}

struct OwedCase {
    const char* name;
    // The record's content; none: no record.
    std::optional<std::string> record;
    bool catchUp;
    bool holds;
    std::string said;
};

void PrintTo(const OwedCase& owed, std::ostream* out)
{
    *out << owed.name;
}

std::string CaseName(const ::testing::TestParamInfo<OwedCase>& info)
{
    return info.param.name;
}

const std::string kThreeDaysTwoStations =
    Line({2026, 12, 31}, "1204") + Line({2026, 12, 30}, "1204") + Line({2027, 1, 1}, "ab\tc");

const OwedCase kOwed[] = {
    {"NoRecord", std::nullopt, false, true, "nothing owed"},
    {"EmptyRecord", std::string(), false, true, "nothing owed"},
    {"WaitingForReExport", kThreeDaysTwoStations, false, true,
     "3 station-days of 2 stations owed (2026-12-30 to 2027-01-01); they wait for a re-export"},
    {"SentByTheCatchUp", kThreeDaysTwoStations, true, true,
     "3 station-days of 2 stations owed (2026-12-30 to 2027-01-01); [CATCHUP] ENABLE=1 sends them"},
    {"OneDay", Line({2027, 1, 2}, "1501") + "\r\n", false, true, "1 station-day of 1 station owed (2027-01-02)"},
    {"LineOfNoStationDay", Line({2027, 1, 2}, "1501") + "2027-02-30\t1601\n" + "somewhere\n", false, false,
     "SLData/owed_station_days.txt line 2 names no station-day (\"2027-02-30\t1601\"), and 1 more lines: what "
     "it owes is never sent; fix: mend the line"},
};

class OwedRecordCheckTest : public FirstRunTest, public ::testing::WithParamInterface<OwedCase> {};

TEST_P(OwedRecordCheckTest, SaysWhatIsOwed)
{
    const OwedCase& owed = GetParam();
    std::string settings = "[DATABASE]\nSOURCENAME=nowhere\n";
    if (owed.catchUp) settings += kCatchUpOn;
    WriteSettings(settings);
    if (owed.record) {
        ASSERT_EQ(mkdir(PathIn("SLData").c_str(), 0700), 0);
        huxtest::WriteFile(PathIn(kOwedRecordPath), *owed.record);
    }

    const ProgramResult check = Check();
    const std::string line = CheckLine(check, kOwedCheck);
    EXPECT_TRUE(line.starts_with(owed.holds ? "ok    " : "FAIL  ")) << check.out;
    // The line is one line: the tab of a line quoted goes as a blank.
    std::string said = owed.said;
    std::replace(said.begin(), said.end(), '\t', ' ');
    EXPECT_NE(line.find(said), std::string::npos) << said << "\nnot in: " << line;
    if (owed.record)
        EXPECT_EQ(huxtest::ReadFile(PathIn(kOwedRecordPath)), *owed.record) << "the check leaves the record be";
    else
        EXPECT_FALSE(huxtest::FileExists(PathIn("SLData"))) << "the check makes no folder";
}

INSTANTIATE_TEST_SUITE_P(Records, OwedRecordCheckTest, ::testing::ValuesIn(kOwed), CaseName);

// A record that the user cannot read owes what it cannot tell.
TEST_F(FirstRunTest, OwedRecordThatCannotBeReadFails)
{
    WriteSettings("[DATABASE]\nSOURCENAME=nowhere\n", 0644);
    ASSERT_EQ(chmod(WorkDir().c_str(), 0755), 0);
    ASSERT_EQ(mkdir(PathIn("SLData").c_str(), 0755), 0);
    huxtest::WriteFile(PathIn(kOwedRecordPath), Line({2027, 1, 2}, "1501"));
    ASSERT_EQ(chmod(PathIn(kOwedRecordPath).c_str(), 0600), 0);
    ProgramOptions options;
    options.unprivileged = true;
    // Its owner reads it unless the mode says no; root is kept out by running unprivileged.
    if (geteuid() != 0) {
        ASSERT_EQ(chmod(PathIn(kOwedRecordPath).c_str(), 0), 0);
    }
    if (!huxtest::UnprivilegedCanRun(SL323CHECK_PATH))
        GTEST_SKIP() << "user " << huxtest::kUnprivilegedId << " cannot reach " << SL323CHECK_PATH;
    options.outputFolder = huxtest::MakeTemporaryFolder(huxtest::TemporaryRoot(), "huxtest-out");
    chmod(options.outputFolder.c_str(), 0777);

    const ProgramResult check = Check(options);
    const std::string line = CheckLine(check, kOwedCheck);
    EXPECT_TRUE(line.starts_with("FAIL  ")) << check.out << check.err;
    EXPECT_NE(line.find("SLData/owed_station_days.txt cannot be read (Permission denied)"), std::string::npos) << line;
}

}  // namespace
}  // namespace firstrun
