#include "tests/localcache/local_cache_fixture.h"

#include <odbcinst.h>

#include <cstdlib>
#include <sstream>

#include "core/plugin_state.h"
#include "core/settings.h"
#include "core/station_keys.h"
#include "core/type_registration.h"
#include "localcache/station_databases.h"
#include "mapping/station_code_map.h"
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

HuxSample MakeSample(int sensorId, const CDateTime& time, float value, int32_t stateWord)
{
    HuxSample sample{};
    sample.sensorId = sensorId;
    sample.time = time;
    sample.value = value;
    sample.stateWord = stateWord;
    return sample;
}

std::unique_ptr<OwnedSampleBatch> MakeBatch(int rtuId, std::initializer_list<HuxSample> samples)
{
    auto batch = std::make_unique<OwnedSampleBatch>(rtuId, 0, BaseTime());
    for (const HuxSample& sample : samples) batch->Append(sample);
    return batch;
}

double Number(const std::string& text)
{
    return std::strtod(text.c_str(), nullptr);
}

void LocalCacheTest::SetUp()
{
    huxtest::WorkDirTest::SetUp();
    RecordWorkingDirectory();
    HostSetClock(BaseTime());
    SetSettings(true, 1);
}

void LocalCacheTest::TearDown()
{
    ReleaseRegistry();
    ResetSettings();
    huxtest::WorkDirTest::TearDown();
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
    const int sensorId = rtuId * 100 + dataType % 100;
    HostDefineRTU(rtuId, "station", rtuType);
    HostDefineSensor(sensorId, rtuId, dataType);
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
    huxtest::SqlConnection connection("DRIVER={SQLite3};Database=" + file + ";");
    EXPECT_TRUE(connection.ok()) << file;
    if (!connection.ok()) return {};
    return connection.Query(sql);
}

std::vector<huxtest::Row> LocalCacheTest::StationRows(const CSaveHisData& station, const std::string& sql)
{
    return FileRows(station.DatabaseFilePath(), sql);
}

std::vector<std::string> LocalCacheTest::SchemaNames(const std::string& file, const std::string& type)
{
    std::vector<std::string> names;
    for (const huxtest::Row& row :
         FileRows(file, "SELECT name FROM sqlite_master WHERE type = '" + type + "' AND sql IS NOT NULL ORDER BY rowid"))
        names.push_back(row.at(0));
    return names;
}

std::map<std::string, std::string> LocalCacheTest::DataSourceSection(const std::string& name) const
{
    std::map<std::string, std::string> keys;
    std::istringstream ini(huxtest::ReadFile(PathIn("odbc.ini")));
    bool inSection = false;
    for (std::string line; std::getline(ini, line);) {
        if (!line.empty() && line.front() == '[') {
            inSection = line == "[" + name + "]";
            continue;
        }
        const size_t equals = line.find('=');
        if (!inSection || equals == std::string::npos) continue;
        auto trim = [](std::string text) {
            const size_t first = text.find_first_not_of(" \t");
            const size_t last = text.find_last_not_of(" \t\r");
            return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
        };
        keys[trim(line.substr(0, equals))] = trim(line.substr(equals + 1));
    }
    return keys;
}

void LocalCacheTest::RemoveDataSource(const std::string& name) const
{
    ASSERT_TRUE(SQLWritePrivateProfileString(name.c_str(), nullptr, nullptr, PathIn("odbc.ini").c_str()));
}

std::vector<std::string> LocalCacheTest::LogLinesWith(const std::string& text)
{
    // Each line begins with "YYYY-MM-DD HH:MM:SS ".
    constexpr size_t kStampLength = 20;
    std::vector<std::string> lines;
    std::istringstream log(HostReadLog());
    for (std::string line; std::getline(log, line);) {
        if (line.find(text) != std::string::npos) lines.push_back(line.substr(kStampLength));
    }
    return lines;
}

}  // namespace localcachetest
