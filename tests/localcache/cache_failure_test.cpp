// When the station caches cannot be used the log says so once, with where
// and why, and once more when they can be used again; never once per
// reading. The lines of failed statements stay as they are.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

#include "core/domain_types.h"
#include "core/repeated_failures.h"
#include "core/settings.h"
#include "host/huxbase.h"
#include "huxhost/host_control.h"
#include "odbc/configuration.h"
#include "tests/localcache/local_cache_fixture.h"
#include "tests/support/files.h"
#include "tests/support/store_results.h"

namespace localcachetest {
namespace {

namespace fs = std::filesystem;

class CacheFailureTest : public LocalCacheTest {
protected:
    static size_t CachedRows(const CSaveHisData& station)
    {
        return StationRows(station, "SELECT TM FROM ST_PPTN_R").size();
    }
};

constexpr int kReadings = 4;

// One reading a batch, five minutes apart, for the station's sensor.
void CacheReadings(CSaveHisData& station, int sensor, int first)
{
    for (int i = first; i < first + kReadings; ++i)
        station.SaveSamples(MakeBatch(1204, {MakeSample(sensor, MinutesAfterBase(5 * i), 1.0f + i)})->batch());
}

// A file where the folder SLData should be: nothing can be made in it, by
// any user. The driver manager remembers for a while that a data source name
// was not found, so a station that tried meanwhile connects again only
// later: another one writes first.
TEST_F(CacheFailureTest, FolderThatCannotBeWrittenIsReportedOnceAndItsEndOnce)
{
    const int sensor = DefineSensor(1204, kRtuRiver, kDataRainfall);
    const int otherSensor = DefineSensor(1501, kRtuRiver, kDataRainfall);
    fs::remove_all(PathIn("SLData"));
    huxtest::WriteFile(PathIn("SLData"), "not a folder");
    auto station = Station("1204");
    EXPECT_EQ(station->CreateLocalDB().kind(), huxtest::kFailed);
    CacheReadings(*station, sensor, 0);
    EXPECT_EQ(Station("1601")->CreateLocalDB().kind(), huxtest::kFailed);

    const std::string folder = PathIn("SLData");
    EXPECT_EQ(HostLogLinesWith("SL323: "),
              (std::vector<std::string>{"SL323: the station caches in " + folder +
                                        " cannot be written (not a folder); readings are not cached until they can"}));

    fs::remove(PathIn("SLData"));
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    auto other = Station("1501");
    for (int i = 0; i < kReadings; ++i)
        other->SaveSamples(MakeBatch(1501, {MakeSample(otherSensor, MinutesAfterBase(5 * i), 1.0f)})->batch());
    EXPECT_EQ(CachedRows(*other), static_cast<size_t>(kReadings));
    EXPECT_EQ(HostLogLinesWith("SL323: the station caches in " + folder + " can be written again").size(), 1u);
    EXPECT_EQ(huxtest::HostLogLines().size(), 2u);
}

// A station file that is no database: every statement fails, the first of
// each form is logged as before and the others counted, and one line says
// which cache cannot be used.
TEST_F(CacheFailureTest, StationFileThatCannotBeUsedIsReportedOnceAndItsEndOnce)
{
    const int sensor = DefineSensor(1204, kRtuRiver, kDataRainfall);
    auto station = Station("1204");
    huxtest::WriteFile(station->DatabaseFilePath(), std::string(4096, 'x'));
    CacheReadings(*station, sensor, 0);

    const std::vector<std::string> started = HostLogLinesWith("SL323: the station cache ");
    ASSERT_EQ(started.size(), 1u) << huxtest::ReadFile(PathIn("huxhost.log"));
    EXPECT_EQ(started[0], "SL323: the station cache " + station->DatabaseFilePath() +
                              " cannot be used (SQLSTATE=HY000 NativeError=26 Message=[SQLite]file is not a database "
                              "(26)); readings of station 1204 are not cached until it can");
    EXPECT_EQ(HostLogLinesWith("CSaveHisData Error SQL : ").size(), 1u);
    EXPECT_EQ(HostLogLinesWith(" SL323 SaveLocalData Error: ").size(), 1u);

    fs::remove(station->DatabaseFilePath());
    CacheReadings(*station, sensor, kReadings);
    EXPECT_EQ(CachedRows(*station), static_cast<size_t>(kReadings));
    EXPECT_EQ(HostLogLinesWith("SL323: the station cache " + station->DatabaseFilePath() + " can be used again").size(),
              1u);
}

// The failure of every reading of a cache (a file that is no database, as
// a full disk would be) gives its statement lines once, a count each hour of
// the host's clock, and a line when the cache takes the readings again.
TEST_F(CacheFailureTest, FailureOfEveryReadingIsCountedHourlyAndItsEndSaid)
{
    const int sensor = DefineSensor(1204, kRtuRiver, kDataRainfall);
    auto station = Station("1204");
    huxtest::WriteFile(station->DatabaseFilePath(), std::string(4096, 'x'));
    CacheReadings(*station, sensor, 0);
    const std::vector<std::string> probes = HostLogLinesWith("CSaveHisData Error SQL : ");
    const std::vector<std::string> writes = HostLogLinesWith(" SL323 SaveLocalData Error: ");
    ASSERT_EQ(probes.size(), 1u);
    ASSERT_EQ(writes.size(), 1u);
    const std::string probe = probes[0].substr(std::string("CSaveHisData Error SQL : ").size());
    const std::string write = writes[0].substr(std::string(" SL323 SaveLocalData Error: ").size());
    const auto shown = [](const std::string& text) { return text.substr(0, kFailureStatementShown); };
    EXPECT_TRUE(HostLogLinesWith("SL323: the same failure ").empty());

    HostSetClock(BaseTime() + CDateTimeSpan(0, 1, 0, 0));
    CacheReadings(*station, sensor, kReadings);
    const std::string more = "SL323: the same failure " + std::to_string(kReadings - 1) + " more times: ";
    // In no particular order.
    std::vector<std::string> counted = HostLogLinesWith("SL323: the same failure ");
    std::sort(counted.begin(), counted.end());
    EXPECT_EQ(counted, (std::vector<std::string>{more + shown(write), more + shown(probe)}));

    fs::remove(station->DatabaseFilePath());
    CacheReadings(*station, sensor, 2 * kReadings);
    const std::string ended = "SL323: the failure ended after " + std::to_string(2 * kReadings - 1) + " repeats: ";
    EXPECT_EQ(HostLogLinesWith("SL323: the failure ended "),
              (std::vector<std::string>{ended + shown(probe), ended + shown(write)}))
        << "the probe works first, then the write";
    EXPECT_EQ(HostLogLinesWith("CSaveHisData Error SQL : ").size(), 1u);
    EXPECT_EQ(CachedRows(*station), static_cast<size_t>(kReadings));
}

// A driver that the driver list lacks: no station's file can be made. Each
// station says so once; the hint, naming the setting, comes once for all.
TEST_F(CacheFailureTest, DriverMissingFromTheListIsHintedOnceForAllStations)
{
    setenv(kAccessDriverVariable, "NoSuchDriver", 1);
    const int sensor = DefineSensor(1204, kRtuRiver, kDataRainfall);
    auto first = Station("1204");
    auto second = Station("1501");
    EXPECT_EQ(first->CreateLocalDB().kind(), huxtest::kFailed);
    EXPECT_EQ(second->CreateLocalDB().kind(), huxtest::kFailed);
    CacheReadings(*first, sensor, 0);
    unsetenv(kAccessDriverVariable);

    EXPECT_EQ(HostLogLinesWith("SL323: the station cache ").size(), 2u);
    EXPECT_EQ(HostLogLinesWith("cannot be used (the database file cannot be made: SQLSTATE=01000").size(), 2u);
    const std::vector<std::string> hints = HostLogLinesWith("SL323 hint: ");
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0], "SL323 hint: the ODBC driver \"NoSuchDriver\" of the station caches is not in " +
                            odbc::CurrentConfigurationFiles().drivers +
                            "; add it there, or set HUX_ACCESS_DRIVER to a driver that is");
}

// A data source list that cannot be written (a folder where the file should
// be, which binds every user): the station connects without its data
// source, so its readings are cached all the same and nothing fails.
TEST_F(CacheFailureTest, DataSourceListThatCannotBeWrittenCostsTheCacheNothing)
{
    const int sensor = DefineSensor(1204, kRtuRiver, kDataRainfall);
    const std::string list = odbc::CurrentConfigurationFiles().systemDataSources;
    ASSERT_EQ(std::remove(list.c_str()), 0);
    ASSERT_EQ(mkdir(list.c_str(), 0755), 0);
    auto station = Station("1204");
    CacheReadings(*station, sensor, 0);

    EXPECT_GT(CachedRows(*station), 0u);
    EXPECT_TRUE(HostLogLinesWith("SL323: the station cache ").empty());
    EXPECT_TRUE(HostLogLinesWith("SL323 hint: ").empty());
}

// A failure that is the statement's own (a duplicate time after a failed
// probe, say) is no failure of the cache: no line beyond the statement's.
TEST_F(CacheFailureTest, FailingStatementOfItsOwnStartsNoFailure)
{
    DefineSensor(1204, kRtuRiver, kDataRainfall);
    auto station = Station("1204");
    ASSERT_EQ(station->ExecuteSQL("INSERT INTO ST_PPTN_R (TM,DRP) VALUES ({ts '2010-06-01 08:00:00'},1.0)").kind(),
              huxtest::kDone);
    EXPECT_EQ(station->ExecuteSQL("INSERT INTO ST_PPTN_R (TM,DRP) VALUES ({ts '2010-06-01 08:00:00'},2.0)").kind(),
              huxtest::kFailed);
    EXPECT_EQ(HostLogLinesWith(" SL323 SaveLocalData Error: ").size(), 1u);
    EXPECT_TRUE(HostLogLinesWith("SL323: the station cache").empty());
}

}  // namespace
}  // namespace localcachetest
