// What the local cache tests share: a fresh work directory with its SLData
// folder, host stations to cache for, and the rows read back.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/datetime.h"
#include "localcache/save_his_data.h"
#include "tests/support/host_log.h"
#include "tests/support/plugin_work_dir.h"
#include "tests/support/samples.h"
#include "tests/support/sql_connection.h"

namespace localcachetest {

using huxtest::HostLogLinesWith;
using huxtest::MakeBatch;
using huxtest::MakeSample;
using huxtest::Number;

// The host clock of every test, unless the test sets another.
CDateTime BaseTime();
CDateTime MinutesAfterBase(int minutes);

class LocalCacheTest : public huxtest::PluginWorkDirTest {
protected:
    void SetUp() override;

    // Settings as the cases need them; everything else as before any read.
    static void SetSettings(bool errorData, int type);

    // An RTU of the type with one sensor of the data type; the sensor id is
    // the RTU id times 100 plus the data type's last two digits.
    static int DefineSensor(int rtuId, int rtuType, int dataType);

    // A station object with its code set, unconnected.
    static std::unique_ptr<CSaveHisData> Station(const std::string& key);

    std::string SlDataPath(const std::string& fileName) const { return PathIn("SLData/" + fileName); }

    // The file's rows as text, through a connection of the test's own.
    static std::vector<huxtest::Row> FileRows(const std::string& file, const std::string& sql);
    static std::vector<huxtest::Row> StationRows(const CSaveHisData& station, const std::string& sql);
    // Names of the file's tables or indexes (type "table" or "index").
    static std::vector<std::string> SchemaNames(const std::string& file, const std::string& type);
};

}  // namespace localcachetest
