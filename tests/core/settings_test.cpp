/*
 * Checks how settings move between the settings file, the values in memory and their readers.
 * ReadSettings fills the shared values from the file, CurrentSettings hands them out,
 * ReplaceSettings swaps them and WriteSettings merges them back into the file. The values in
 * memory are shared state, so tests that read repeatedly call ResetSettings in between. Further
 * tests cover the file's mode, the log, the settings taken from environment variables and a reader
 * running beside a writer.
 */
#include "core/settings.h"

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>

#include "core/plugin_state.h"
#include "core/profile_file.h"
#include "huxhost/host_control.h"
#include "tests/support/files.h"
#include "tests/support/plugin_work_dir.h"

namespace {

using huxtest::FileExists;
using huxtest::ReadFile;
using huxtest::WriteFile;

using SettingsTest = huxtest::PluginWorkDirTest;

// What a read gives when the file or a key is absent. This differs from the initial values, which
// a key with an empty value leaves in place: an absent TYPE gives 1, an empty one gives 0. User
// and password are not set here because their default is the initial value.
SettingsValues Defaults()
{
    SettingsValues values;
    values.testData = true;
    values.errorData = true;
    values.sourceName = "SL323";
    values.preName = "WDS";
    values.type = 1;
    return values;
}

// Compares field by field so that a failure names the field. A field added to SettingsValues needs
// a line here, or a difference in it goes unnoticed.
void ExpectSettings(const SettingsValues& expected, const SettingsValues& actual)
{
    EXPECT_EQ(expected.testData, actual.testData);
    EXPECT_EQ(expected.errorData, actual.errorData);
    EXPECT_EQ(expected.sourceName, actual.sourceName);
    EXPECT_EQ(expected.preName, actual.preName);
    EXPECT_EQ(expected.user, actual.user);
    EXPECT_EQ(expected.password, actual.password);
    EXPECT_EQ(expected.type, actual.type);
}

TEST_F(SettingsTest, MissingFileGivesTheDefaults)
{
    // Makes sure that the values below come from the missing file and not from one left in the
    // work folder.
    ASSERT_FALSE(FileExists(kSettingsFile));
    ReadSettings();
    ExpectSettings(Defaults(), CurrentSettings());
    EXPECT_TRUE(TestDataFlag());
    EXPECT_TRUE(ErrorDataFlag());
    EXPECT_EQ(CurrentSettings().type, 1);
    EXPECT_EQ(OwnerPrefix(), "WDS");
}

// One file text and the way its result differs from Defaults(). A change that does nothing means
// that the file must leave every default as it is.
struct ReadCase {
    const char* name;
    const char* file;
    std::function<void(SettingsValues&)> change;  // applied to the defaults
};

TEST_F(SettingsTest, FileContentsReadAsTheProfileReaderSeesThem)
{
    const ReadCase cases[] = {
        {"flag 0 in its own section", "[TESTDATA]\nSAVEDATA=0\n", [](SettingsValues& v) { v.testData = false; }},
        {"key named like the section is not the flag", "[SAVEDATA]\nTESTDATA=0\n", [](SettingsValues&) {}},
        {"empty value keeps the initial empty prefix", "[DATABASE]\nPRENAME=\n",
         [](SettingsValues& v) { v.preName.clear(); }},
        {"empty type keeps the initial 0", "[DATABASE]\nTYPE=\n", [](SettingsValues& v) { v.type = 0; }},
        {"empty flag keeps the initial false", "[ERRORDATA]\nSAVEDATA=\n",
         [](SettingsValues& v) { v.errorData = false; }},
        {"any nonzero number is true", "[ERRORDATA]\nSAVEDATA=7\n", [](SettingsValues&) {}},
        {"a negative number is true", "[ERRORDATA]\nSAVEDATA=-1\n", [](SettingsValues&) {}},
        {"a text without digits is false", "[TESTDATA]\nSAVEDATA=abc\n", [](SettingsValues& v) { v.testData = false; }},
        {"type without digits is 0", "[DATABASE]\nTYPE=abc\n", [](SettingsValues& v) { v.type = 0; }},
        {"type stops at the first non-digit", "[DATABASE]\nTYPE= 2x\n", [](SettingsValues& v) { v.type = 2; }},
        {"type with a sign", "[DATABASE]\nTYPE=+0\n", [](SettingsValues& v) { v.type = 0; }},
        {"names compared without case", "[database]\nSourceName=ODS\nprename=dbo\n[TestData]\nsavedata=0\n",
         [](SettingsValues& v) {
             v.sourceName = "ODS";
             v.preName = "dbo";
             v.testData = false;
         }},
        {"blanks around names and values dropped", "  [ DATABASE ]  \n  USER  =  hydro  \n\tPASSWORD\t=\tp w\t\n",
         [](SettingsValues& v) {
             v.user = "hydro";
             // Only blanks and tabs at the ends of a value go; the blank inside "p w" stays.
             v.password = "p w";
         }},
        {"CRLF lines", "[DATABASE]\r\nUSER=hydro\r\nTYPE=2\r\n",
         [](SettingsValues& v) {
             // If the carriage return were kept as part of the value, the user would read as
             // "hydro" with one more character.
             v.user = "hydro";
             v.type = 2;
         }},
        {"a key before any section belongs to none", "USER=nobody\n[DATABASE]\nTYPE=0\n",
         [](SettingsValues& v) { v.type = 0; }},
        {"a key of another section does not count", "[OTHER]\nUSER=nobody\n[DATABASE]\n", [](SettingsValues&) {}},
        {"a commented key does not count", "[DATABASE]\n;USER=nobody\n", [](SettingsValues&) {}},
        {"the first of two lines of a key wins", "[DATABASE]\nUSER=first\nUSER=second\n",
         [](SettingsValues& v) { v.user = "first"; }},
        {"Chinese text unchanged", "[DATABASE]\nSOURCENAME=水情库\n",
         [](SettingsValues& v) { v.sourceName = "水情库"; }},
        {"a byte-order mark before the first section", "\xEF\xBB\xBF[TESTDATA]\nSAVEDATA=0\n",
         [](SettingsValues& v) { v.testData = false; }},
        {"a byte-order mark and CRLF lines", "\xEF\xBB\xBF[TESTDATA]\r\nSAVEDATA=0\r\n[DATABASE]\r\nTYPE=2\r\n",
         [](SettingsValues& v) {
             // If the mark hid the first section header, SAVEDATA=0 would belong to no section and
             // the flag would keep its default of true.
             v.testData = false;
             v.type = 2;
         }},
        {"a byte-order mark before a key outside any section", "\xEF\xBB\xBFUSER=nobody\n[DATABASE]\n",
         [](SettingsValues&) {}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case read, so that each case depends on its own file alone.
        ResetSettings();
        WriteFile(kSettingsFile, c.file);
        ReadSettings();
        SettingsValues expected = Defaults();
        c.change(expected);
        ExpectSettings(expected, CurrentSettings());
    }
}

// At most 99 bytes of a value are kept, and a character is never split. The password of 150 bytes
// is cut to 99; the user has 98 + 3 = 101 bytes, and a cut at 99 would leave one byte of the last
// character, so that character is dropped whole.
TEST_F(SettingsTest, ValuesLongerThanTheReadBufferAreCut)
{
    const std::string longPassword(150, 'p');
    // 98 bytes and then a character of three bytes: only the 98 fit.
    const std::string longUser = std::string(98, 'u') + "水";
    WriteFile(kSettingsFile, "[DATABASE]\nPASSWORD=" + longPassword + "\nUSER=" + longUser + "\n");
    ReadSettings();
    EXPECT_EQ(CurrentSettings().password, std::string(99, 'p'));
    EXPECT_EQ(CurrentSettings().user, std::string(98, 'u'));
}

// A key that is present without a value, with or without the equals sign, counts as found and
// gives an empty text. The last argument is a buffer size that includes the end of the text, and
// it limits the default as well: size 4 cuts "default" to "def", and size 0 gives nothing.
TEST_F(SettingsTest, ProfileReaderGivesTheDefaultOnlyWhenTheKeyIsAbsent)
{
    WriteFile("test.ini", "[S]\nEMPTY=\nBARE\n");
    EXPECT_EQ(ReadProfileString("test.ini", "S", "EMPTY", "d", 100), "");
    EXPECT_EQ(ReadProfileString("test.ini", "S", "BARE", "d", 100), "");
    EXPECT_EQ(ReadProfileString("test.ini", "S", "ABSENT", "d", 100), "d");
    EXPECT_EQ(ReadProfileString("test.ini", "T", "EMPTY", "d", 100), "d");
    EXPECT_EQ(ReadProfileString("missing.ini", "S", "EMPTY", "default", 4), "def");
    EXPECT_EQ(ReadProfileString("missing.ini", "S", "EMPTY", "default", 0), "");
}

TEST_F(SettingsTest, WriteKeepsOtherLinesAndAddsEveryKey)
{
    WriteFile(kSettingsFile,
              "; station export settings\n"
              "[OTHER]\n"
              "KEY=keep me\n"
              "\n"
              "[ERRORDATA]\n"
              "SAVEDATA=7\n"
              "[database]\n"
              "sourcename = ODS\n"
              "; the owner\n");
    ReadSettings();
    WriteSettings();
    // The 7 comes back as 1 because only true or false is kept in memory. An existing key is
    // rewritten where it stands with its name in capitals, while the section header keeps its
    // spelling. Missing keys go to the end of their section, after the comment, and a missing
    // section is added at the end behind a blank line.
    EXPECT_EQ(ReadFile(kSettingsFile),
              "; station export settings\n"
              "[OTHER]\n"
              "KEY=keep me\n"
              "\n"
              "[ERRORDATA]\n"
              "SAVEDATA=1\n"
              "[database]\n"
              "SOURCENAME=ODS\n"
              "; the owner\n"
              "PRENAME=WDS\n"
              "USER=\n"
              "PASSWORD=\n"
              "TYPE=1\n"
              "\n"
              "[TESTDATA]\n"
              "SAVEDATA=1\n");
}

TEST_F(SettingsTest, WriteKeepsCrlfLineEndings)
{
    WriteFile(kSettingsFile, "[DATABASE]\r\nUSER=old\r\n");
    ReplaceSettings(Defaults());
    WriteSettings();
    const std::string text = ReadFile(kSettingsFile);
    // The default user is empty, so the old value is overwritten in place. The next two checks
    // look at added lines, which must take the file's line ending too.
    EXPECT_NE(text.find("[DATABASE]\r\nUSER=\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("TYPE=1\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[TESTDATA]\r\nSAVEDATA=1\r\n"), std::string::npos) << text;
}

// Editors on the operator's desk start the file with a byte-order mark; it
// stays where it was, once, and hides no section.
TEST_F(SettingsTest, WriteKeepsTheByteOrderMark)
{
    WriteFile(kSettingsFile, "\xEF\xBB\xBF[TESTDATA]\nSAVEDATA=0\n");
    ReadSettings();
    ASSERT_FALSE(TestDataFlag());
    WriteSettings();
    const std::string text = ReadFile(kSettingsFile);
    EXPECT_EQ(text.rfind("\xEF\xBB\xBF[TESTDATA]\nSAVEDATA=0\n", 0), 0u) << text;
    // The search starts at 1 to pass over the mark at the very beginning.
    EXPECT_EQ(text.find("\xEF\xBB\xBF", 1), std::string::npos) << text;
    // The header stands at offset 3, right behind the three bytes of the mark, so a search from 10
    // can only meet a second one.
    EXPECT_EQ(text.find("[TESTDATA]", 10), std::string::npos) << "no second section: " << text;
}

TEST_F(SettingsTest, WrittenValuesReadBackTheSame)
{
    SettingsValues values;
    values.testData = false;
    values.errorData = true;
    values.sourceName = "水情 SL323";
    values.preName = "";  // written empty, read back as the initial empty value
    values.user = "hydro";
    // Holds the two characters that have a meaning in the file: the value must run on past a
    // further equals sign, and a semicolon inside a line must not begin a comment.
    values.password = "s3cr=t;x";
    values.type = 2;
    ReplaceSettings(values);
    WriteSettings();
    // Without this the comparison would pass on the values still in memory, even if nothing had
    // reached the file.
    ResetSettings();
    ReadSettings();
    ExpectSettings(values, CurrentSettings());
}

TEST_F(SettingsTest, SettingsFileGetsMode0600)
{
    ReplaceSettings(Defaults());
    WriteSettings();
    EXPECT_EQ(huxtest::FileMode(kSettingsFile), 0600u);

    // The first half covers a file that WriteSettings creates; this half covers one that exists
    // with wider rights, which must be narrowed because the password stands in it as plain text.
    // The explicit chmod makes the starting mode independent of the umask.
    WriteFile(kSettingsFile, "[DATABASE]\nPASSWORD=old\n");
    ASSERT_EQ(::chmod(kSettingsFile, 0644), 0);
    WriteSettings();
    EXPECT_EQ(huxtest::FileMode(kSettingsFile), 0600u);
}

TEST_F(SettingsTest, UnwritableFileKeepsTheValuesInMemory)
{
    SettingsValues values = Defaults();
    values.user = "kept";
    ReplaceSettings(values);
    // A folder of that name cannot be opened for writing even by root, whereas a read-only file
    // would not stop root.
    ASSERT_EQ(::mkdir("unwritable.ini", 0700), 0);
    WriteSettings("unwritable.ini");
    EXPECT_EQ(CurrentSettings().user, "kept");
}

TEST_F(SettingsTest, NeitherPasswordReachesTheLog)
{
    const std::string localPassword = "LocalSecret-4711";
    const std::string externalPassword = "ExternalSecret-0815";
    ::setenv(kLocalDbPasswordVariable, localPassword.c_str(), 1);
    WriteFile(kSettingsFile, "[DATABASE]\nPASSWORD=" + externalPassword + "\n");
    ReadSettings();
    WriteSettings();
    // The failing write and read below are included because error messages are a likely place for
    // a value to slip into the log.
    ASSERT_EQ(::mkdir("unwritable.ini", 0700), 0);
    WriteSettings("unwritable.ini");
    ReadSettings("unwritable.ini");
    // Shows that the variable was really in effect, so that its absence from the log means
    // something.
    EXPECT_EQ(LocalDbPassword(), localPassword);
    const std::string log = HostReadLog();
    EXPECT_EQ(log.find(localPassword), std::string::npos);
    EXPECT_EQ(log.find(externalPassword), std::string::npos);
    ::unsetenv(kLocalDbPasswordVariable);
}

TEST_F(SettingsTest, DeploymentSettingsComeFromTheEnvironment)
{
    ::unsetenv(kLocalDbPasswordVariable);
    ::unsetenv(kAccessDriverVariable);
    // The variables are removed first so that the environment the tests were started in cannot
    // decide the result.
    EXPECT_EQ(LocalDbPassword(), "");
    EXPECT_EQ(AccessDriverName(), "SQLite3");
    ::setenv(kLocalDbPasswordVariable, "pw", 1);
    ::setenv(kAccessDriverVariable, "Microsoft Access Driver (*.mdb)", 1);
    // The new values show although both were already asked for above, so the first answer must not
    // be cached.
    EXPECT_EQ(LocalDbPassword(), "pw");
    EXPECT_EQ(AccessDriverName(), "Microsoft Access Driver (*.mdb)");
    ::unsetenv(kLocalDbPasswordVariable);
    ::unsetenv(kAccessDriverVariable);
}

// A reader on another thread sees either the old or the new values, never a
// mixture of the two.
TEST_F(SettingsTest, ReadersSeeWholeSettingsWhileTheyAreReplaced)
{
    // The two sets differ in two fields that belong together, and their long names differ in
    // length as well, so a copy taken halfway through a replacement matches neither set.
    SettingsValues first = Defaults();
    first.sourceName = std::string(200, 'a');
    first.user = "first";
    SettingsValues second = Defaults();
    second.sourceName = std::string(300, 'b');
    second.user = "second";
    ReplaceSettings(first);
    std::atomic<bool> done{false};
    std::atomic<int> mixed{0};
    std::thread reader([&] {
        while (!done) {
            // Both fields are compared from one copy; two separate calls could fall on either side
            // of a replacement and count a mixture that never existed.
            const SettingsValues seen = CurrentSettings();
            const bool isFirst = seen.sourceName == first.sourceName && seen.user == first.user;
            const bool isSecond = seen.sourceName == second.sourceName && seen.user == second.user;
            if (!isFirst && !isSecond) ++mixed;
        }
    });
    // Starts with the second set, since the first is already in place, so each round really
    // changes the values.
    for (int i = 0; i < 20000; ++i) ReplaceSettings(i % 2 ? first : second);
    done = true;
    reader.join();
    EXPECT_EQ(mixed, 0);
}

}  // namespace
