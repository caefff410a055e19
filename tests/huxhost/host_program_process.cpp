#include "tests/huxhost/host_program_process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <sys/resource.h>
#include <sys/wait.h>

#include "tests/support/files.h"

extern char** environ;

namespace huxtest {

namespace {

constexpr const char* kOutFile = "huxhost.stdout";
constexpr const char* kErrFile = "huxhost.stderr";

class SpawnActions {
public:
    SpawnActions()
    {
        posix_spawn_file_actions_init(&m_actions);
        posix_spawn_file_actions_addopen(&m_actions, STDOUT_FILENO, kOutFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&m_actions, STDERR_FILENO, kErrFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&m_actions); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;

    const posix_spawn_file_actions_t* get() const { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
};

// The child takes the limits of this process when it is started: the soft
// limit of open files is lowered for the start only.
class OpenFileLimitForChild {
public:
    explicit OpenFileLimitForChild(std::optional<size_t> limit)
    {
        if (!limit) return;
        if (getrlimit(RLIMIT_NOFILE, &m_before) != 0) {
            ADD_FAILURE() << "cannot read the limit of open files";
            return;
        }
        rlimit lowered = m_before;
        lowered.rlim_cur = static_cast<rlim_t>(*limit);
        m_set = setrlimit(RLIMIT_NOFILE, &lowered) == 0;
        if (!m_set) ADD_FAILURE() << "cannot set the limit of open files to " << *limit;
    }
    ~OpenFileLimitForChild()
    {
        if (m_set) setrlimit(RLIMIT_NOFILE, &m_before);
    }
    OpenFileLimitForChild(const OpenFileLimitForChild&) = delete;
    OpenFileLimitForChild& operator=(const OpenFileLimitForChild&) = delete;

private:
    rlimit m_before{};
    bool m_set = false;
};

}  // namespace

ProgramResult RunHuxhost(const std::vector<std::string>& arguments, std::optional<size_t> openFileLimit)
{
    std::vector<std::string> words{HUXHOST_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    ProgramResult result;
    const SpawnActions actions;
    pid_t child = 0;
    bool started = false;
    {
        const OpenFileLimitForChild limit(openFileLimit);
        started = posix_spawn(&child, HUXHOST_PATH, actions.get(), nullptr, argv.data(), environ) == 0;
    }
    if (!started) {
        ADD_FAILURE() << "cannot start " << HUXHOST_PATH;
        return result;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    result.out = ReadFile(kOutFile);
    result.err = ReadFile(kErrFile);
    return result;
}

}  // namespace huxtest
