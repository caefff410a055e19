// A data source's entry read as one connection string: its keys in order,
// the driver first, what the driver manager would find (the first section
// of the name, case aside; the first of each key; the user list before the
// system list), and nothing where a connect by name must say why.
#include "core/data_source_text.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/odbc_ini.h"
#include "tests/support/work_dir.h"

namespace coretest {
namespace {

class DataSourceTextTest : public huxtest::WorkDirTest {
protected:
    void WriteList(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
};

TEST_F(DataSourceTextTest, TheEntryBecomesADriverConnectionString)
{
    struct Case {
        const char* what;
        const char* list;
        const char* name;
        std::optional<std::string> text;
    };
    const Case kCases[] = {
        {"keys in order, the driver first, the description left out",
         "[EXT]\nDescription = the database\nServername = db.local\nDriver = PostgreSQL Unicode\nPort=5432\n", "EXT",
         "DRIVER={PostgreSQL Unicode};Servername=db.local;Port=5432;"},
        {"values with blanks as they stand",
         "[EXT]\nDriver=PostgreSQL Unicode\nConnSettings = SET search_path TO wds \n", "EXT",
         "DRIVER={PostgreSQL Unicode};ConnSettings=SET search_path TO wds;"},
        {"a value that would need braces", "[EXT]\nDriver=SQLite3\nDatabase=/data/a;b.db\n", "EXT", std::nullopt},
        {"a value with a brace", "[EXT]\nDriver=SQLite3\nDatabase=/data/{x}.db\n", "EXT", std::nullopt},
        {"the section of the name whatever its case, other sections and comments aside",
         "[SL_1]\nDriver=SQLite3\nDatabase=/s1\n\n# note\n[ext]\n; off\nDriver=SQLite3\nDatabase=/e\n\n[SL_2]\n"
         "Driver=SQLite3\nDatabase=/s2\n",
         "EXT", "DRIVER={SQLite3};Database=/e;"},
        {"the first of a key and of a section", "[EXT]\nDriver=SQLite3\nDatabase=/a\ndatabase=/b\n[EXT]\nDriver=X\n",
         "EXT", "DRIVER={SQLite3};Database=/a;"},
        {"empty values left to the driver's default", "[EXT]\nDriver=SQLite3\nTimeout=\nDatabase=/a\n", "EXT",
         "DRIVER={SQLite3};Database=/a;"},
        {"a driver given as its library", "[EXT]\nDriver=/usr/lib/libx.so\n", "EXT", "DRIVER={/usr/lib/libx.so};"},
        {"no such section", "[OTHER]\nDriver=SQLite3\n", "EXT", std::nullopt},
        {"a section without a driver", "[EXT]\nDatabase=/a\n", "EXT", std::nullopt},
        {"a driver name with a brace", "[EXT]\nDriver=Odd}Name\n", "EXT", std::nullopt},
        {"a name that is not a plain name", "[EXT;X]\nDriver=SQLite3\n", "EXT;X", std::nullopt},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        WriteList(huxtest::DataSourceFile(), c.list);
        EXPECT_EQ(DataSourceConnectionText(c.name), c.text);
    }
}

// As the driver manager looks: the user list's entry, when it has one, is the
// one connected to, and an entry there without a driver hides the system one.
TEST_F(DataSourceTextTest, TheUserListComesBeforeTheSystemList)
{
    const std::string userList = PathIn("user.ini");
    const char* previous = std::getenv("ODBCINI");
    const std::string kept = previous ? previous : "";
    setenv("ODBCINI", userList.c_str(), 1);
    WriteList(huxtest::DataSourceFile(), "[EXT]\nDriver=SQLite3\nDatabase=/system\n[SYS]\nDriver=SQLite3\n");

    WriteList(userList, "[EXT]\nDriver=SQLite3\nDatabase=/user\n");
    EXPECT_EQ(DataSourceConnectionText("EXT"), "DRIVER={SQLite3};Database=/user;");
    EXPECT_EQ(DataSourceConnectionText("SYS"), "DRIVER={SQLite3};");
    WriteList(userList, "[EXT]\nDatabase=/user\n");
    EXPECT_EQ(DataSourceConnectionText("EXT"), std::nullopt);

    setenv("ODBCINI", kept.c_str(), 1);
}

}  // namespace
}  // namespace coretest
