/*
 * Sets up the process-wide ODBC files in a temporary folder, gives each run a subfolder as its
 * working directory, and removes everything at the end unless told to keep it. The constructor
 * must succeed, as ok() tells, before EnterRun is used.
 */
#include "bench/realtime/bench_folder.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "core/plugin_state.h"
#include "tests/support/files.h"
#include "tests/support/odbc_ini.h"
#include "tests/support/work_dir.h"

namespace rtbench {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFolderPrefix = "huxbench";
// unixODBC's level 2: the driver manager guards the SQLite driver per
// connection.
const huxtest::Attributes kSqliteDriverSettings = {{"Threading", "2"}};

}  // namespace

BenchFolder::BenchFolder(const std::string& parent, bool keep)
    : m_path(huxtest::MakeTemporaryFolder(parent, kFolderPrefix)), m_keep(keep)
{
    if (m_path.empty()) return;
    std::string error;
    if (!huxtest::UseOdbcIniFolder(m_path, huxtest::DriverListText(kSqliteDriverSettings), error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        // An empty path is what ok() reports as failure.
        m_path.clear();
        return;
    }
    huxtest::FixLocalTimeZone();
}

BenchFolder::~BenchFolder()
{
    if (m_path.empty()) return;
    // Steps out first, because the current directory is usually a run's subfolder of the tree
    // about to be removed.
    if (chdir(fs::path(m_path).parent_path().c_str()) != 0) return;
    if (m_keep) {
        std::printf("benchmark folder kept: %s\n", m_path.c_str());
        return;
    }
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

std::string BenchFolder::EnterRun(const std::string& name)
{
    const std::string run = m_path + "/" + name;
    fs::create_directories(run);
    // The change of directory comes before RecordWorkingDirectory, which would otherwise record
    // the previous run's.
    if (chdir(run.c_str()) != 0) return {};
    RecordWorkingDirectory();
    huxtest::ResetHostLoggingInto(run);
    return run;
}

}  // namespace rtbench
