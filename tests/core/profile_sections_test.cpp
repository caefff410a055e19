// Whole sections of an initialisation file, for a file of thousands of
// them (the system odbc.ini): every section read in one go, one section
// in order, a section appended without rewriting the rest, and one replaced
// in place.
#include <optional>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "core/profile_file.h"
#include "tests/support/files.h"
#include "tests/support/work_dir.h"

namespace {

using huxtest::ReadFile;
using huxtest::WriteFile;
using Keys = std::vector<std::pair<std::string, std::string>>;

constexpr const char* kFile = "list.ini";

class ProfileSectionsTest : public huxtest::WorkDirTest {};

TEST_F(ProfileSectionsTest, EverySectionIsReadAsAKeyReadFindsIt)
{
    WriteFile(kFile,
              "KEY=before any section\n"
              "[SL_1204]\n"
              "Driver = SQLite3\n"
              "Database=/w/SL_1204.MDB\r\n"
              "; a comment\n"
              "database=/second/key/of/the/name\n"
              "\n"
              "[ sl_abc~7 ]\n"
              "Database=/w/SL_abc.MDB\n"
              "[SL_1204]\n"
              "Driver=a second section of the name\n");
    const ProfileSections sections = ReadProfileSections(kFile);
    const ProfileSections expected = {
        {"sl_1204", {{"driver", "SQLite3"}, {"database", "/w/SL_1204.MDB"}}},
        {"sl_abc~7", {{"database", "/w/SL_abc.MDB"}}},
    };
    EXPECT_EQ(sections, expected);
    EXPECT_EQ(ReadProfileString(kFile, "SL_1204", "DATABASE", "", 100), "/w/SL_1204.MDB");
    EXPECT_TRUE(ReadProfileSections("missing.ini").empty());
}

// One section as ReadProfileString finds its keys, but in their order and
// spelling: what a connection string is built from.
TEST_F(ProfileSectionsTest, OneSectionKeepsItsKeysInOrderAndSpelling)
{
    WriteFile(kFile,
              "[OTHER]\nDriver=X\n"
              "[ Ext ]\n"
              "Servername = db.local\r\n"
              "; a comment\n"
              "Port=5432\n"
              "servername=the second key of the name\n"
              "Flag\n"
              "[ext]\nDriver=a second section of the name\n");
    const Keys expected = {{"Servername", "db.local"}, {"Port", "5432"}, {"Flag", ""}};
    EXPECT_EQ(ReadProfileSection(kFile, "EXT"), expected);
    EXPECT_EQ(ReadProfileSection(kFile, "NONE"), std::nullopt);
    EXPECT_EQ(ReadProfileSection("missing.ini", "EXT"), std::nullopt);
}

struct AppendCase {
    const char* before;
    const char* after;
};

TEST_F(ProfileSectionsTest, AppendingLeavesWhatTheFileHeldByteForByte)
{
    const AppendCase kCases[] = {
        {"", "[S]\nDriver=SQLite3\nTimeout=2000\n"},
        {"[A]\nX=1\n", "[A]\nX=1\n\n[S]\nDriver=SQLite3\nTimeout=2000\n"},
        {"[A]\nX=1", "[A]\nX=1\n\n[S]\nDriver=SQLite3\nTimeout=2000\n"},
        {"; only a comment\r\n", "; only a comment\r\n\n[S]\nDriver=SQLite3\nTimeout=2000\n"},
    };
    const Keys keys = {{"Driver", "SQLite3"}, {"Timeout", "2000"}};
    for (const AppendCase& c : kCases) {
        SCOPED_TRACE(c.before);
        WriteFile(kFile, c.before);
        ASSERT_TRUE(AppendProfileSection(kFile, "S", keys, 0644));
        EXPECT_EQ(ReadFile(kFile), c.after);
    }
    ASSERT_TRUE(AppendProfileSection("made.ini", "S", keys, 0644));
    EXPECT_EQ(ReadFile("made.ini"), "[S]\nDriver=SQLite3\nTimeout=2000\n");
    EXPECT_EQ(huxtest::FileMode("made.ini"), 0644u);
    EXPECT_FALSE(AppendProfileSection("no/such/folder.ini", "S", keys, 0644));
}

// The first section of the name, whatever its case, is replaced where it
// stands; the gap before the next section, the other sections and the
// file's rights stay.
TEST_F(ProfileSectionsTest, ReplacingASectionKeepsTheRestOfTheFile)
{
    WriteFile(kFile,
              "[A]\n"
              "X=1\n"
              "[sl_abc]\n"
              "Driver=SQLite3\n"
              "Database=/old/SL_abc.MDB\n"
              "Timeout=2000\n"
              "\n"
              "[B]\n"
              "Y=2\n"
              "[SL_ABC]\n"
              "Database=a second one\n");
    ASSERT_EQ(chmod(kFile, 0644), 0);
    ASSERT_TRUE(ReplaceProfileSection(kFile, "SL_ABC", {{"Driver", "SQLite3"}, {"Database", "/w/SL_ABC.MDB"}}));
    EXPECT_EQ(ReadFile(kFile),
              "[A]\n"
              "X=1\n"
              "[SL_ABC]\n"
              "Driver=SQLite3\n"
              "Database=/w/SL_ABC.MDB\n"
              "\n"
              "[B]\n"
              "Y=2\n"
              "[SL_ABC]\n"
              "Database=a second one\n");
    EXPECT_EQ(huxtest::FileMode(kFile), 0644u);
    EXPECT_FALSE(ReplaceProfileSection(kFile, "C", {{"Z", "3"}}));
    EXPECT_FALSE(ReplaceProfileSection("missing.ini", "A", {{"Z", "3"}}));
}

}  // namespace
