// What the writer and connection tests share: a fresh work directory with an
// external SL 323 database of the test's engine, the settings pointing at it,
// the statement texts that reached the connection, and rows read back.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/datetime.h"
#include "host/sample_batch.h"
#include "tests/support/host_log.h"
#include "tests/support/plugin_work_dir.h"
#include "tests/support/sl323_databases.h"
#include "tests/support/sql_connection.h"

namespace writerstest {

using huxtest::EngineCaseName;
using huxtest::HostLogLinesWith;
using huxtest::Number;

inline constexpr const char* kStation = "1204";
inline constexpr int kSensor = 11;

// Every test's host clock and first sample time.
CDateTime BaseTime();
CDateTime MinutesAfterBase(int minutes);

// A sample of the writers' cases: of kSensor unless named, its flag word
// given, the state word 0.
HuxSample Reading(const CDateTime& time, float value, int32_t flagWord = 0, int sensorId = kSensor);

class ExtDbFixture : public huxtest::PluginWorkDirTest {
protected:
    void SetUp() override;

    void SetType(int type);
    std::string Table(const std::string& name) const { return Db().Table(name); }

    // Columns of the station's rows, ordered by TM (then INTV when asked).
    std::vector<huxtest::Row> Rows(const std::string& table, const std::string& columns,
                                   const std::string& stcd = kStation, const std::string& orderBy = "TM");
    // Statement texts run on the external connection since the last call.
    std::vector<std::string> TakeStatements();

private:
    std::vector<std::string> m_statements;
};

// The same cases on every engine.
class ExtDbTest : public ExtDbFixture, public ::testing::WithParamInterface<huxtest::Engine> {
protected:
    void SetUp() override;
    void UseDatabase(int type, const std::string& dataSource = "SL323")
    {
        PluginWorkDirTest::UseDatabase(GetParam(), type, dataSource);
    }
};

}  // namespace writerstest

#define WRITERS_INSTANTIATE(suite) \
    INSTANTIATE_TEST_SUITE_P(Engines, suite, ::testing::ValuesIn(::huxtest::kEveryEngine), ::huxtest::EngineCaseName)
