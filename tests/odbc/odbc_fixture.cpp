#include "tests/odbc/odbc_fixture.h"

namespace odbctest {

void EngineTest::SetUp()
{
    WorkDirTest::SetUp();
    HUX_REQUIRE_ENGINE(GetParam());
    m_database = std::make_unique<huxtest::Sl323Database>(GetParam(), 0);
    ASSERT_TRUE(m_database->Sql().ok());
    ASSERT_TRUE(m_database->Sql().Exec("CREATE TABLE " + Scratch() + " (ID INT, T TEXT)"));
}

void EngineTest::TearDown()
{
    m_database.reset();
    WorkDirTest::TearDown();
}

void EngineTest::Open(odbc::Connection& connection)
{
    const odbc::Status status = connection.Open(m_database->ConnectionString(), {}, {});
    ASSERT_TRUE(status.successOrInfo()) << status.ToString();
}

std::string EngineCaseName(const ::testing::TestParamInfo<huxtest::Engine>& info)
{
    return huxtest::EngineName(info.param);
}

}  // namespace odbctest
