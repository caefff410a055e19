/*
 * Gives each engine's tests a database with a scratch table and opens connections on it. SetUp
 * makes the table only once the database answers, and TearDown drops the database object before
 * the work directory is torn down.
 */
#include "tests/odbc/odbc_fixture.h"

namespace odbctest {
namespace {

// A type for T that holds every text the tests store: MariaDB's TEXT ends
// at 65 535 bytes.
const char* ScratchTextType(huxtest::Engine engine)
{
    switch (engine) {
    case huxtest::Engine::sqlite:
    case huxtest::Engine::postgresql:
        return "TEXT";
    case huxtest::Engine::mariadb:
        return "LONGTEXT";
    }
    return "TEXT";
}

}  // namespace

void EngineTest::SetUp()
{
    WorkDirTest::SetUp();
    HUX_REQUIRE_ENGINE(GetParam());
    m_database = std::make_unique<huxtest::Sl323Database>(GetParam(), 0);
    ASSERT_TRUE(m_database->Sql().ok());
    ASSERT_TRUE(
        m_database->Sql().Exec("CREATE TABLE " + Scratch() + " (ID INT, T " + ScratchTextType(GetParam()) + ")"));
}

void EngineTest::TearDown()
{
    m_database.reset();
    WorkDirTest::TearDown();
}

void EngineTest::Open(odbc::Connection& connection)
{
    const odbc::Status status = connection.Open(m_database->ConnectionString(), {}, {});
    // A failed assertion returns from Open alone; the caller runs on unless it checks
    // HasFatalFailure().
    ASSERT_TRUE(status.successOrInfo()) << status.ToString();
}

std::string EngineCaseName(const ::testing::TestParamInfo<huxtest::Engine>& info)
{
    return huxtest::EngineName(info.param);
}

}  // namespace odbctest
