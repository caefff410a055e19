// A fresh database of each engine, reached through the toolkit.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "odbc/connection.h"
#include "tests/support/sl323_databases.h"
#include "tests/support/sql_connection.h"
#include "tests/support/waiting.h"
#include "tests/support/work_dir.h"

namespace odbctest {

class EngineTest : public huxtest::WorkDirTest, public ::testing::WithParamInterface<huxtest::Engine> {
protected:
    void SetUp() override;
    void TearDown() override;

    huxtest::Sl323Database& Db() { return *m_database; }
    // A scratch table of the test: ID INT, T a text of any length.
    std::string Scratch() const { return m_database->Table("ODBC_SCRATCH"); }
    // Opens the connection on the test's database; a failure fails the test.
    void Open(odbc::Connection& connection);

private:
    std::unique_ptr<huxtest::Sl323Database> m_database;
};

std::string EngineCaseName(const ::testing::TestParamInfo<huxtest::Engine>& info);

#define ODBC_ENGINES(suite) \
    INSTANTIATE_TEST_SUITE_P(Engines, suite, ::testing::ValuesIn(huxtest::kEveryEngine), ::odbctest::EngineCaseName)

}  // namespace odbctest
