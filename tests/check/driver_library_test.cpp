// The driver's library as unixODBC's driver manager finds it: a Driver line
// of odbcinst.ini with a bare file name is looked for where the driver
// manager looks (its own folder for drivers first), so the data source
// check and the login agree: both hold for the drivers named
// libsqlite3odbc.so, psqlodbcw.so and libmaodbc.so, as Debian's lists name
// them, and both fail for a name that no folder holds.
#include <cstring>

#include "tests/check/first_run_fixture.h"
#include "tests/support/files.h"

namespace firstrun {
namespace {

constexpr const char* kDriverKey = "Driver=";
constexpr const char* kFoundAs = ", found as ";

struct DriverCase {
    const char* name;
    Engine engine;
    const char* library;
    bool loads;
    // In the line of the data source check: its text, or the cause and
    // then the fix.
    std::vector<std::string> said;
};

void PrintTo(const DriverCase& driver, std::ostream* out)
{
    *out << driver.name;
}

std::string CaseName(const ::testing::TestParamInfo<DriverCase>& info)
{
    return std::string(info.param.name) + "_" + huxtest::EngineName(info.param.engine);
}

const DriverCase kDrivers[] = {
    {"BareFileName",
     Engine::sqlite,
     "libsqlite3odbc.so",
     true,
     {"its driver \"SQLite3\" (libsqlite3odbc.so, found as /"}},
    {"BareFileName",
     Engine::postgresql,
     "psqlodbcw.so",
     true,
     {"its driver \"PostgreSQL Unicode\" (psqlodbcw.so, found as /"}},
    {"BareFileNameOfNoFile",
     Engine::sqlite,
     "libsqlite3odbc-missing.so",
     false,
     {"the driver of data source \"SL323\" does not load (libsqlite3odbc-missing.so",
      "correct the Driver line of [SQLite3] in ", "a file name without a folder is looked for in /"}},
    {"BareFileNameOfNoFile",
     Engine::postgresql,
     "psqlodbc-missing.so",
     false,
     {"does not load (psqlodbc-missing.so", "correct the Driver line of [PostgreSQL Unicode] in ",
      "a file name without a folder is looked for in /"}},
    {"BareFileName",
     Engine::mariadb,
     "libmaodbc.so",
     true,
     {"its driver \"MariaDB Unicode\" (libmaodbc.so, found as /"}},
    {"BareFileNameOfNoFile",
     Engine::mariadb,
     "libmaodbc-missing.so",
     false,
     {"does not load (libmaodbc-missing.so", "correct the Driver line of [MariaDB Unicode] in ",
      "a file name without a folder is looked for in /"}},
    {"PathOfNoFile",
     Engine::mariadb,
     "/nonexistent/libmaodbc.so",
     false,
     {"does not load (/nonexistent/libmaodbc.so", "correct the Driver line of [MariaDB Unicode] in "}},
    {"PathOfNoFile",
     Engine::sqlite,
     "/nonexistent/libsqlite3odbc.so",
     false,
     {"does not load (/nonexistent/libsqlite3odbc.so", "correct the Driver line of [SQLite3] in "}},
};

// The section of the engine's driver in the tests' driver list.
const char* DriverSection(Engine engine)
{
    switch (engine) {
    case Engine::sqlite:
        return "[SQLite3]";
    case Engine::postgresql:
        return "[PostgreSQL Unicode]";
    case Engine::mariadb:
        return "[MariaDB Unicode]";
    }
    return "?";
}

// The driver list with the library of the engine's driver named otherwise.
void NameLibrary(Engine engine, const std::string& library)
{
    const std::string list = huxtest::OdbcIniFolder() + "/odbcinst.ini";
    std::string text = huxtest::ReadFile(list);
    const size_t section = text.find(DriverSection(engine));
    const size_t line = text.find(kDriverKey, section);
    ASSERT_NE(section, std::string::npos) << text;
    ASSERT_NE(line, std::string::npos) << text;
    const size_t end = text.find('\n', line);
    text.replace(line, end - line, kDriverKey + library);
    huxtest::WriteFile(list, text);
}

class DriverLibraryTest : public FirstRunTest, public ::testing::WithParamInterface<DriverCase> {};

TEST_P(DriverLibraryTest, DataSourceAndLoginAgree)
{
    const DriverCase& driver = GetParam();
    HUX_REQUIRE_ENGINE(driver.engine);
    UseDatabase(driver.engine, 1);
    WriteSettings(SettingsText(1));
    NameLibrary(driver.engine, driver.library);
    if (HasFatalFailure()) return;

    const ProgramResult check = Check();
    const std::string source = CheckLine(check, "data source");
    const std::string login = CheckLine(check, "login");
    const char* mark = driver.loads ? "ok    " : "FAIL  ";
    EXPECT_TRUE(source.starts_with(mark)) << source;
    EXPECT_TRUE(login.starts_with(mark)) << login;
    size_t at = 0;
    for (const std::string& text : driver.said) {
        const size_t found = source.find(text, at);
        EXPECT_NE(found, std::string::npos) << text << "\nnot in (after " << at << "): " << source;
        if (found != std::string::npos) at = found + text.size();
    }
    if (!driver.loads) return;
    // The file named is the one the driver manager opens.
    const size_t path = source.find(kFoundAs) + std::strlen(kFoundAs);
    const std::string file = source.substr(path, source.find(')', path) - path);
    EXPECT_TRUE(file.ends_with(std::string("/") + driver.library)) << file;
    EXPECT_TRUE(huxtest::FileExists(file)) << file;
}

INSTANTIATE_TEST_SUITE_P(Drivers, DriverLibraryTest, ::testing::ValuesIn(kDrivers), CaseName);

}  // namespace
}  // namespace firstrun
