// huxhost gui as a person starts it: on the offscreen platform and on a real
// X server (Xvfb at 96 dpi, started here), with the real plug-in; it shows
// its window and the dialog asked for, and ends by itself.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

#include "tests/huxhost/host_program_process.h"
#include "tests/support/files.h"
#include "tests/support/sl323_databases.h"
#include "tests/support/sql_connection.h"
#include "tests/support/waiting.h"
#include "tests/support/work_dir.h"

extern char** environ;

namespace {

using huxtest::FileExists;
using huxtest::RunHuxhost;
using huxtest::WriteFile;

const char* const kNetwork =
    "RTU 1204 2 东湖水库\n"
    "SENSOR 12041 1204 201 库水位\n"
    "RTU 1501 5 青龙河\n"
    "SENSOR 15011 1501 100 雨量\n";
const char* const kReplay =
    "2024-06-01 08:00:00 1204 12041 95.12 0 0 0\n"
    "2024-06-01 08:00:00 1501 15011 10.5 0 0 0\n"
    "2024-06-01 08:05:00 1204 12041 95.13 0 0 0\n";

// An X server of the test's own on a free display, at 96 dpi. It names its
// display on a pipe once it accepts clients, so nothing waits on a guess.
class XvfbServer {
public:
    XvfbServer()
    {
        int fds[2];
        if (pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(),  "-screen", "0",    "1280x1024x24",
                              "-dpi", "96",         "-nolisten", "tcp",     nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "xvfb.stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int spawned = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (spawned != 0) {
            m_pid = 0;
            close(fds[0]);
            return;
        }
        // Ends at the newline, or when the server exits without one.
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') m_display += c;
        close(fds[0]);
    }

    ~XvfbServer()
    {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {}
    }

    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool Running() const { return m_pid > 0 && !m_display.empty(); }
    std::string Display() const { return ":" + m_display; }

private:
    pid_t m_pid = 0;
    std::string m_display;
};

class HostProgramGui : public huxtest::WorkDirTest {
protected:
    void SetUp() override
    {
        WorkDirTest::SetUp();
        WriteFile(PathIn("network.txt"), kNetwork);
        WriteFile(PathIn("replay.txt"), kReplay);
    }

    void TearDown() override
    {
        ::unsetenv("QT_QPA_PLATFORM");
        ::unsetenv("DISPLAY");
        WorkDirTest::TearDown();
    }

    static huxtest::ProgramResult RunGui(const std::vector<std::string>& options)
    {
        std::vector<std::string> arguments = {"gui",         REAL_PLUGIN_PATH, "--network",
                                              "network.txt", "--replay",       "replay.txt"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return RunHuxhost(arguments);
    }
};

const std::string kFedLine = std::string("huxhost: fed 3 batches, 3 samples to ") + REAL_PLUGIN_PATH + "\n";

// With screenshots, the program ends once the replay is fed and the dialog
// is up: the images show that both were there.
TEST_F(HostProgramGui, OffscreenItShowsTheWindowAndTheSettingsDialogAndEnds)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const huxtest::ProgramResult result =
        RunGui({"--pause", "0", "--open", "edit-property", "--screenshots", "shots", "--quit-after", "60"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, kFedLine);
    EXPECT_TRUE(FileExists("shots/host_window.png"));
    EXPECT_TRUE(FileExists("shots/host_dialog.png"));
}

TEST_F(HostProgramGui, QuitAfterEndsItWithTheDialogOpen)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const huxtest::ProgramResult result = RunGui({"--pause", "0", "--open", "edit-property", "--quit-after", "0.5"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.out.starts_with("huxhost: fed ")) << result.out;
    EXPECT_FALSE(FileExists("SL323.ini")) << "ending the program is no confirmation";
}

// The smoke test on a real X server.
TEST_F(HostProgramGui, OnAnXServerItShowsTheWindowAndEndsByItself)
{
    const XvfbServer server;
    ASSERT_TRUE(server.Running()) << "Xvfb did not start (scripts/setup installs it): "
                                  << huxtest::ReadFile("xvfb.stderr");
    ::setenv("DISPLAY", server.Display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    const huxtest::ProgramResult result = RunGui({"--pause", "0", "--screenshots", "shots", "--quit-after", "60"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, kFedLine);
    EXPECT_TRUE(FileExists("shots/host_window.png")) << result.err;
}

}  // namespace
