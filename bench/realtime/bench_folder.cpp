#include "bench/realtime/bench_folder.h"

#include <odbcinst.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/plugin_state.h"
#include "huxhost/host_control.h"

namespace rtbench {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLocalTimeZone = "CST-8";
constexpr const char* kHostLog = "huxhost.log";

std::string DriverLibrary(const std::string& file)
{
    utsname machine{};
    uname(&machine);
    for (const std::string& folder : {std::string("/usr/lib/") + machine.machine + "-linux-gnu/odbc",
                                      std::string("/usr/lib/odbc"), std::string("/usr/lib64"),
                                      std::string("/usr/lib")}) {
        if (fs::exists(folder + "/" + file)) return folder + "/" + file;
    }
    return file;
}

std::string DriverList()
{
    return "[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=" + DriverLibrary("libsqlite3odbc.so") +
           "\nThreading=2\n\n[PostgreSQL Unicode]\nDescription=PostgreSQL ODBC driver (Unicode)\nDriver=" +
           DriverLibrary("psqlodbcw.so") + "\n";
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string MakeTemporaryFolder(const std::string& parent)
{
    std::string pattern = parent + "/huxbench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

}  // namespace

BenchFolder::BenchFolder(const std::string& parent, bool keep) : m_path(MakeTemporaryFolder(parent)), m_keep(keep)
{
    if (m_path.empty()) return;
    WriteText(m_path + "/odbcinst.ini", DriverList());
    WriteText(m_path + "/odbc.ini", "");
    setenv("ODBCSYSINI", m_path.c_str(), 1);
    setenv("ODBCINI", (m_path + "/odbc.ini").c_str(), 1);
    setenv("ODBCINSTINI", "odbcinst.ini", 1);
    setenv("TZ", kLocalTimeZone, 1);
    tzset();
}

BenchFolder::~BenchFolder()
{
    if (m_path.empty()) return;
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
    if (chdir(run.c_str()) != 0) return {};
    RecordWorkingDirectory();
    HostReset();
    HostSettings settings;
    settings.logFile = run + "/" + kHostLog;
    HostConfigure(settings);
    return run;
}

void BenchFolder::WriteDataSource(const std::string& name, const std::string& driver,
                                  const Attributes& attributes) const
{
    const std::string file = m_path + "/odbc.ini";
    SQLWritePrivateProfileString(name.c_str(), nullptr, nullptr, file.c_str());
    SQLWritePrivateProfileString(name.c_str(), "Driver", driver.c_str(), file.c_str());
    for (const auto& [key, value] : attributes)
        SQLWritePrivateProfileString(name.c_str(), key.c_str(), value.c_str(), file.c_str());
}

}  // namespace rtbench
