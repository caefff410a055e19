#include "tests/huxhost/host_program_process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <sys/wait.h>

#include "tests/support/files.h"
#include "tests/support/open_file_limit.h"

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
        // The child takes this process's limits when it is started.
        std::optional<OpenFileLimit> limit;
        if (openFileLimit) {
            limit.emplace(static_cast<rlim_t>(*openFileLimit));
            if (!limit->set()) ADD_FAILURE() << "cannot set the limit of open files to " << *openFileLimit;
        }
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
