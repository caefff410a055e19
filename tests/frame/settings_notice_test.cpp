// What start-up says about the settings file beyond its values: a missing
// file (the defaults are used), a value that carries a comment, a password
// that other users can read. Nothing when all is well, and never a value
// of a password.
#include <cstdio>
#include <sys/stat.h>

#include "core/settings.h"
#include "core/settings_review.h"
#include "frame/lifecycle.h"
#include "localcache/cache_folder_rights.h"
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

// Once in a run, whatever the run does: here the settings are confirmed
// during it.
TEST_F(SettingsNoticeTest, StartUpSaysWhenOthersCanReadThePassword)
{
    huxtest::WriteFile(kSettingsFile, "[DATABASE]\nSOURCENAME=NOSUCH\nPASSWORD=topsecret\n");
    chmod(kSettingsFile, 0644);
    StartPlugin();
    ApplyConfirmedSettings(CurrentSettings());
    StopPlugin();
    const std::string path = WorkDir() + "/SL323.ini";
    EXPECT_EQ(huxtest::HostLogLinesWith("SL323.ini"),
              (std::vector<std::string>{"SL323: " + path +
                                        " holds a password that other users can read (mode 0644): chmod 600 " + path}));
    EXPECT_EQ(huxtest::HostLogCount("topsecret"), 0u);
}

// SLData open to others (made by hand, or by an older host) is said once a
// run, with the command that narrows it, and left as it is.
TEST_F(SettingsNoticeTest, StartUpSaysOnceWhenTheCacheFolderIsOpenToOthers)
{
    const std::string folder = WorkDir() + "/SLData";
    const struct {
        unsigned mode;
        bool said;
    } cases[] = {{0700, false}, {0750, true}, {0755, true}, {0701, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
        StartPlugin();
        ApplyConfirmedSettings(CurrentSettings());
        StopPlugin();
        char line[1024];
        std::snprintf(line, sizeof line, kWideCacheFolderLog, folder.c_str(), c.mode, folder.c_str());
        EXPECT_EQ(huxtest::HostLogLinesWith(line).size(), c.said ? 1u : 0u);
        struct stat info {};
        ASSERT_EQ(stat(folder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.mode) << "left as it is";
    }
    EXPECT_EQ(huxtest::HostLogLinesWith("SL323: the station caches' folder ").size(), 3u);
}

}  // namespace
