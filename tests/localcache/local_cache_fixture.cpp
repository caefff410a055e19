/*
 * Gives the station cache tests a common start: a work directory, a host clock at a fixed time and
 * known settings. SetUp applies these before each test, so a test calls SetSettings only to change
 * them. Further helpers define sensors, make stations and read their SQLite files directly by
 * path.
 */
#include "tests/localcache/local_cache_fixture.h"

#include "core/settings.h"
#include "huxhost/host_control.h"

namespace localcachetest {

CDateTime BaseTime()
{
    return CDateTime(2010, 6, 15, 8, 0, 0);
}

CDateTime MinutesAfterBase(int minutes)
{
    return BaseTime() + CDateTimeSpan(0, 0, minutes, 0);
}

void LocalCacheTest::SetUp()
{
    huxtest::PluginWorkDirTest::SetUp();
    HostSetClock(BaseTime());
    SetSettings(true, 1);
}

void LocalCacheTest::SetSettings(bool errorData, int type)
{
    SettingsValues values;
    values.testData = true;
    values.errorData = errorData;
    values.type = type;
    ReplaceSettings(values);
}

int LocalCacheTest::DefineSensor(int rtuId, int rtuType, int dataType)
{
    // RTU 1204 with data type 201 gives 120401. Types with the same last two digits, such as 100
    // and 0, would get the same id at one RTU.
    const int sensorId = rtuId * 100 + dataType % 100;
    huxtest::DefineStation(rtuId, rtuType, sensorId, dataType);
    return sensorId;
}

std::unique_ptr<CSaveHisData> LocalCacheTest::Station(const std::string& key)
{
    auto station = std::make_unique<CSaveHisData>();
    station->SetStationCode(key);
    return station;
}

std::vector<huxtest::Row> LocalCacheTest::FileRows(const std::string& file, const std::string& sql)
{
    return huxtest::QuerySqliteFile(file, sql);
}

std::vector<huxtest::Row> LocalCacheTest::StationRows(const CSaveHisData& station, const std::string& sql)
{
    return FileRows(station.DatabaseFilePath(), sql);
}

std::vector<std::string> LocalCacheTest::SchemaNames(const std::string& file, const std::string& type)
{
    std::vector<std::string> names;
    // The sql column is null for indexes that SQLite makes by itself, so these are left out; rowid
    // gives the order of creation.
    for (const huxtest::Row& row : FileRows(
             file, "SELECT name FROM sqlite_master WHERE type = '" + type + "' AND sql IS NOT NULL ORDER BY rowid"))
        names.push_back(row.at(0));
    return names;
}

}  // namespace localcachetest
