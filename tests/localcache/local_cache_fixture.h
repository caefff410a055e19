// What the local cache tests share: a fresh work directory with its SLData
// folder, host stations to cache for, sample batches, and the rows, the
// data sources and the log lines read back.
#pragma once

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/datetime.h"
#include "host/owned_sample_batch.h"
#include "localcache/save_his_data.h"
#include "tests/support/test_support.h"

namespace localcachetest {

// The host clock of every test, unless the test sets another.
CDateTime BaseTime();
CDateTime MinutesAfterBase(int minutes);

HuxSample MakeSample(int sensorId, const CDateTime& time, float value, int32_t stateWord = 0);
std::unique_ptr<OwnedSampleBatch> MakeBatch(int rtuId, std::initializer_list<HuxSample> samples);

double Number(const std::string& text);

class LocalCacheTest : public huxtest::WorkDirTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Settings as the cases need them; everything else as before any read.
    static void SetSettings(bool errorData, int type);

    // An RTU of the type with one sensor of the data type; the sensor id is
    // the RTU id times 100 plus the data type's last two digits.
    static int DefineSensor(int rtuId, int rtuType, int dataType);

    // A station object with its code set, unconnected.
    static std::unique_ptr<CSaveHisData> Station(const std::string& key);

    std::string SlDataPath(const std::string& fileName) const { return PathIn("SLData/" + fileName); }

    // The file's rows as text, through a connection of the test's own.
    std::vector<huxtest::Row> FileRows(const std::string& file, const std::string& sql);
    std::vector<huxtest::Row> StationRows(const CSaveHisData& station, const std::string& sql);
    // Names of the file's tables or indexes (type "table" or "index").
    std::vector<std::string> SchemaNames(const std::string& file, const std::string& type);

    // The keys of a section of the work directory's odbc.ini; empty when the
    // section is missing.
    std::map<std::string, std::string> DataSourceSection(const std::string& name) const;
    // Deletes a data source through the ODBC installer.
    void RemoveDataSource(const std::string& name) const;

    // Lines of the host log containing the text, without their timestamps.
    static std::vector<std::string> LogLinesWith(const std::string& text);
};

}  // namespace localcachetest
