// What the writer and connection tests share: a fresh work directory with an
// external SL 323 database of the test's engine, the settings pointing at it,
// the statement texts that reached the connection, and rows read back.
#pragma once

#include <string>
#include <vector>

#include "host/datetime.h"
#include "host/sample_batch.h"
#include "tests/support/test_support.h"

namespace writerstest {

inline constexpr const char* kStation = "1204";
inline constexpr int kSensor = 11;

// Every test's host clock and first sample time.
CDateTime BaseTime();
CDateTime MinutesAfterBase(int minutes);

HuxSample MakeSample(const CDateTime& time, float value, int32_t flagWord = 0, int sensorId = kSensor);
double Number(const std::string& text);
// The host log's lines that contain the text, without their timestamps.
std::vector<std::string> LogLinesWith(const std::string& text);

class ExtDbFixture : public huxtest::WorkDirTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes a database of the engine and type and points the settings at it
    // (owner prefix "WDS" on PostgreSQL, none on SQLite); the external
    // connection is closed so that the next statement reaches it.
    void UseDatabase(huxtest::Engine engine, int type, const std::string& dataSource = "SL323");
    void SetType(int type);
    huxtest::Sl323Database& Db() { return *m_db; }
    std::string Table(const std::string& name) const { return m_db->Table(name); }

    // Columns of the station's rows, ordered by TM (then INTV when asked).
    std::vector<huxtest::Row> Rows(const std::string& table, const std::string& columns,
                                   const std::string& stcd = kStation, const std::string& orderBy = "TM");
    // Statement texts run on the external connection since the last call.
    std::vector<std::string> TakeStatements();

private:
    std::unique_ptr<huxtest::Sl323Database> m_db;
    std::vector<std::string> m_statements;
};

// The same cases against SQLite and PostgreSQL.
class ExtDbTest : public ExtDbFixture, public ::testing::WithParamInterface<huxtest::Engine> {
protected:
    void SetUp() override;
    void UseDatabase(int type, const std::string& dataSource = "SL323")
    {
        ExtDbFixture::UseDatabase(GetParam(), type, dataSource);
    }
};

std::string EngineCaseName(const ::testing::TestParamInfo<huxtest::Engine>& info);

}  // namespace writerstest

#define WRITERS_INSTANTIATE(suite)                                                                      \
    INSTANTIATE_TEST_SUITE_P(Engines, suite,                                                            \
                             ::testing::Values(::huxtest::Engine::sqlite, ::huxtest::Engine::postgresql), \
                             ::writerstest::EngineCaseName)
