// What start-up says about the settings file beyond its values: a missing
// file (the defaults are used), a value that carries a comment, a password
// that other users can read. Nothing when all is well, and never a value
// of a password.
#include <sys/stat.h>

#include "core/settings.h"
#include "core/settings_review.h"
#include "frame/lifecycle.h"
#include "tests/support/files.h"
#include "tests/support/host_log.h"
#include "tests/support/plugin_work_dir.h"

namespace {

using SettingsNoticeTest = huxtest::PluginWorkDirTest;

struct NoticeCase {
    const char* name;
    const char* file;  // nullptr: no file
    unsigned mode;
    // The notices after "SL323: <path>: " (or the whole one for a missing file).
    std::vector<std::string> notices;
};

const NoticeCase kCases[] = {
    {"sound file", "[DATABASE]\nSOURCENAME=SL323\nPASSWORD=secret\nTYPE=2\n", 0600, {}},
    {"comment lines", "; the data source\n[DATABASE]\n; its name\nSOURCENAME=SL323\n", 0644, {}},
    {"commented text",
     "[DATABASE]\nSOURCENAME=SL323  ; ODBC data source\nPRENAME=   ; empty for plain names\n",
     0600,
     {"[DATABASE] SOURCENAME is \"SL323  ; ODBC data source\": a ';' inside a value belongs to it; write comments "
      "on lines of their own",
      "[DATABASE] PRENAME is \"; empty for plain names\": a ';' inside a value belongs to it; write comments on lines "
      "of their own"}},
    {"number with text",
     "[TESTDATA]\nSAVEDATA=0 keep none\n[DATABASE]\nTYPE=1 ; flags\n",
     0600,
     {"[TESTDATA] SAVEDATA is \"0 keep none\", which reads as 0; write comments on lines of their own",
      "[DATABASE] TYPE is \"1 ; flags\", which reads as 1; write comments on lines of their own"}},
    // A password may hold anything, and its value is never shown.
    {"password with a semicolon", "[DATABASE]\nPASSWORD=a ;b\n", 0600, {}},
};

TEST_F(SettingsNoticeTest, EachCaseGivesItsNotices)
{
    for (const NoticeCase& c : kCases) {
        SCOPED_TRACE(c.name);
        huxtest::WriteFile(kSettingsFile, c.file);
        chmod(kSettingsFile, c.mode);
        const SettingsFileReview review = ReviewSettingsFile();
        std::vector<std::string> expected;
        for (const std::string& notice : c.notices) expected.push_back("SL323: " + review.path + ": " + notice);
        EXPECT_EQ(SettingsFileNotices(review), expected);
    }
}

TEST_F(SettingsNoticeTest, StartUpSaysWhenThereIsNoSettingsFile)
{
    StartPlugin();
    StopPlugin();
    EXPECT_EQ(huxtest::HostLogLinesWith("SL323.ini"),
              (std::vector<std::string>{"SL323: no SL323.ini in " + WorkDir() +
                                        "; the defaults are used (SOURCENAME=SL323, PRENAME=WDS, TYPE=1)"}));
}

TEST_F(SettingsNoticeTest, StartUpSaysWhenOthersCanReadThePassword)
{
    huxtest::WriteFile(kSettingsFile, "[DATABASE]\nSOURCENAME=NOSUCH\nPASSWORD=topsecret\n");
    chmod(kSettingsFile, 0644);
    StartPlugin();
    StopPlugin();
    const std::string path = WorkDir() + "/SL323.ini";
    EXPECT_EQ(huxtest::HostLogLinesWith("SL323.ini"),
              (std::vector<std::string>{"SL323: " + path +
                                        " holds a password that other users can read (mode 0644): chmod 600 " + path}));
    EXPECT_EQ(huxtest::HostLogCount("topsecret"), 0u);
}

}  // namespace
