// A fresh work directory for every test, and the pieces of it that the
// benchmarks set up the same way.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace huxtest {

// Local time is CST-8 in every test and benchmark.
void FixLocalTimeZone();
// Forgets what the host knows (database, real-time tables, history) and
// lets it log into huxhost.log in the folder.
void ResetHostLoggingInto(const std::string& folder);

// Each test in a fresh work directory under the system's temporary folder,
// made current, with its own ODBC driver and data source lists (odbc_ini.h),
// TZ fixed, and the host reset with its log in the work directory. Tests
// that link the plug-in's code stand on PluginWorkDirTest instead.
// TearDown keeps the directory (and prints its path) when the test failed or
// HUX_KEEP_WORKDIR is set, and restarts the PostgreSQL server when the test
// stopped it and did not start it again.
class WorkDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const std::string& WorkDir() const { return m_workDir; }
    std::string PathIn(const std::string& name) const { return m_workDir + "/" + name; }
    std::string SourceDir() const;

private:
    std::string m_workDir;
    std::string m_previousDir;
};

}  // namespace huxtest
