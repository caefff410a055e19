/*
 * Gives the process an ODBC configuration of its own and edits its data sources through the
 * unixODBC installer library. UseOdbcIniFolder comes first: it writes both lists, points a
 * per-process link and the environment variables at the folder, and records the folder. The
 * functions that write or read data sources build their file name from that record, not from the
 * link. Writes go through one helper, which turns a failure into a test failure, while sections
 * are read back by parsing the file directly.
 */
#include "tests/support/odbc_ini.h"

#include <gtest/gtest.h>

#include <odbcinst.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "tests/support/files.h"

namespace huxtest {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDriverList = "odbcinst.ini";
constexpr const char* kDataSourceList = "odbc.ini";
constexpr const char* kSqliteLibrary = "libsqlite3odbc.so";
constexpr const char* kPostgresLibrary = "psqlodbcw.so";
constexpr const char* kMariadbLibrary = "libmaodbc.so";

// Where a driver library lives differs between distributions and
// architectures; the first existing candidate wins, the bare name (found by
// the loader's search path) is the last resort.
std::string FindDriverLibrary(const std::string& fileName)
{
    std::vector<fs::path> dirs;
    std::error_code ignored;
    // With the error code given, a /usr/lib that cannot be opened yields an empty range instead of
    // an exception.
    for (const auto& entry : fs::directory_iterator("/usr/lib", ignored)) {
        // Picks the folders named after an architecture, so x86_64-linux-gnu adds
        // /usr/lib/x86_64-linux-gnu/odbc. They are tried before the fixed folders below.
        if (entry.path().filename().string().find("-linux-gnu") != std::string::npos)
            dirs.push_back(entry.path() / "odbc");
    }
    for (const char* dir :
         {"/usr/lib/odbc", "/usr/lib64/odbc", "/usr/local/lib/odbc", "/usr/lib64", "/usr/lib", "/usr/local/lib"})
        dirs.emplace_back(dir);
    for (const auto& dir : dirs) {
        const fs::path candidate = dir / fileName;
        if (fs::exists(candidate, ignored)) return candidate.string();
    }
    return fileName;
}

// The link that the ODBC variables name, removed when the process ends.
class OdbcIniLink {
public:
    static OdbcIniLink& Instance()
    {
        static OdbcIniLink link;
        return link;
    }
    const std::string& path() const { return m_path; }
    bool PointAt(const std::string& dir)
    {
        const std::string next = m_path + ".next";
        // A leftover of that name would make symlink fail, since it does not replace an existing
        // file.
        unlink(next.c_str());
        // The new link is made beside the old one and renamed over it, so the path leads to a
        // folder at every moment, the old one or the new one.
        return symlink(dir.c_str(), next.c_str()) == 0 && rename(next.c_str(), m_path.c_str()) == 0;
    }

private:
    // The process id in the name lets test processes that run at the same time each have their own
    // link.
    OdbcIniLink() : m_path(TemporaryRoot() + "/huxtest-odbc-" + std::to_string(getpid())) {}
    ~OdbcIniLink() { unlink(m_path.c_str()); }

    std::string m_path;
};

std::string& FolderInUse()
{
    static std::string folder;
    return folder;
}

bool WriteIniValue(const std::string& section, const char* key, const char* value)
{
    const std::string file = DataSourceFile();
    // The installer takes a null key as the order to delete the whole section, and a null value as
    // the order to delete the key.
    if (SQLWritePrivateProfileString(section.c_str(), key, value, file.c_str())) return true;
    ADD_FAILURE() << "cannot write [" << section << "] " << (key != nullptr ? key : "") << " to " << file;
    return false;
}

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    const size_t last = text.find_last_not_of(" \t\r");
    // For " utf8 \r" first is 1 and last is 4, so four characters from position 1 remain: "utf8".
    // The carriage return of a CRLF line end goes as well.
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

}  // namespace

std::string DriverListText(const Attributes& sqliteAttributes)
{
    std::string text =
        "[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=" + FindDriverLibrary(kSqliteLibrary) + "\nUsageCount=1\n";
    // Added before the next section header, because a key belongs to the header above it.
    for (const auto& [key, value] : sqliteAttributes) text += key + "=" + value + "\n";
    return text + "\n[PostgreSQL Unicode]\nDescription=PostgreSQL ODBC driver (Unicode)\nDriver=" +
           FindDriverLibrary(kPostgresLibrary) + "\nUsageCount=1\n" +
           "\n[MariaDB Unicode]\nDescription=MariaDB Connector/ODBC (Unicode)\nDriver=" +
           FindDriverLibrary(kMariadbLibrary) + "\nUsageCount=1\n";
}

bool UseOdbcIniFolder(const std::string& folder, const std::string& driverList, std::string& error)
{
    WriteFile(folder + "/" + kDriverList, driverList);
    WriteFile(folder + "/" + kDataSourceList, "");
    OdbcIniLink& link = OdbcIniLink::Instance();
    // The lists are already written here, so the link never leads to a folder without them.
    if (!link.PointAt(folder)) {
        error = "cannot link " + link.path() + ": " + std::strerror(errno);
        return false;
    }
    setenv("ODBCSYSINI", link.path().c_str(), 1);
    setenv("ODBCINI", (link.path() + "/" + kDataSourceList).c_str(), 1);
    // Only the bare file name, because unixODBC looks for it in the folder that ODBCSYSINI names.
    setenv("ODBCINSTINI", kDriverList, 1);
    // Must be set before the write below, which takes its file name from it.
    FolderInUse() = folder;
    // Drops the installer library's memory of the previous folder's values;
    // the drivers read their attributes through it.
    return WriteIniValue("ODBC Data Sources", nullptr, nullptr);
}

void LeaveOdbcIniFolder()
{
    FolderInUse().clear();
}

const std::string& OdbcIniFolder()
{
    return FolderInUse();
}

std::string DataSourceFile()
{
    return FolderInUse() + "/" + kDataSourceList;
}

bool RegisterDataSource(const std::string& name, const std::string& driver, const Attributes& attributes)
{
    // With no folder the file name would come out as "/odbc.ini", in the root folder, so the call
    // is refused.
    if (FolderInUse().empty()) {
        ADD_FAILURE() << "RegisterDataSource without a data source list (outside a WorkDirTest)";
        return false;
    }
    // Deleting the section first keeps keys of an earlier registration from surviving into the new
    // one.
    bool written = WriteIniValue(name, nullptr, nullptr) && WriteIniValue(name, "Driver", driver.c_str());
    // Once a write has failed, the remaining attributes are skipped, so one cause gives one
    // failure report and the section stays incomplete.
    for (const auto& [key, value] : attributes) written = written && WriteIniValue(name, key.c_str(), value.c_str());
    return written;
}

bool RemoveDataSource(const std::string& name)
{
    return WriteIniValue(name, nullptr, nullptr);
}

bool WriteDataSourceValue(const std::string& name, const char* key, const char* value)
{
    return WriteIniValue(name, key, value);
}

std::map<std::string, std::string> DataSourceSection(const std::string& name)
{
    std::map<std::string, std::string> keys;
    std::istringstream ini(ReadFile(DataSourceFile()));
    bool inSection = false;
    for (std::string line; std::getline(ini, line);) {
        if (!line.empty() && line.front() == '[') {
            // The header must match as a whole line, case included; any other header ends the
            // section.
            inSection = line == "[" + name + "]";
            continue;
        }
        // Splits at the first equals sign, so a value may contain more of them: "Options=a=b"
        // gives the key Options and the value a=b. Lines without one are passed over, and a
        // repeated key keeps its last value.
        const size_t equals = line.find('=');
        if (inSection && equals != std::string::npos)
            keys[Trimmed(line.substr(0, equals))] = Trimmed(line.substr(equals + 1));
    }
    return keys;
}

}  // namespace huxtest
