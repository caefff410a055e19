/*
 * Starts programs with posix_spawn, sending their standard output and error to two files that Wait
 * reads back and deletes once the child has ended. m_child holds the process id from a successful
 * start until Wait reaps the child; at -1 it turns Signal, Wait and the destructor into no-ops.
 * The file names are fixed, so programs running at the same time need different output folders.
 * RunCommand stands apart: it forks and execs, and captures nothing.
 */
#include "tests/support/program_run.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>

#include "tests/support/files.h"

extern char** environ;

namespace huxtest {
namespace {

constexpr const char* kOutFile = "program.stdout";
constexpr const char* kErrFile = "program.stderr";
// util-linux's setpriv changes the user and keeps the environment as it is.
constexpr const char* kSetpriv = "/usr/bin/setpriv";

class SpawnActions {
public:
    SpawnActions(const std::string& out, const std::string& err)
    {
        posix_spawn_file_actions_init(&m_actions);
        // The child opens both files before it executes anything, so setpriv has not changed the
        // user yet and the folder need not be writable for the unprivileged one.
        posix_spawn_file_actions_addopen(&m_actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&m_actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&m_actions); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;

    const posix_spawn_file_actions_t* get() const { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
};

std::vector<std::string> Environment(const ProgramOptions& options)
{
    // Keyed by name, so a changed variable replaces the inherited one: HOME=/root with HOME set to
    // /tmp leaves the single entry HOME=/tmp.
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        // Splits at the first '=', so A=b=c gives the name A and the value b=c.
        const size_t equals = text.find('=');
        if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [name, value] : options.environment) {
        if (value)
            variables[name] = *value;
        else
            variables.erase(name);
    }
    std::vector<std::string> entries;
    for (const auto& [name, value] : variables) entries.push_back(name + "=" + value);
    return entries;
}

std::vector<std::string> CommandWords(const std::string& path, const std::vector<std::string>& arguments,
                                      const ProgramOptions& options)
{
    std::vector<std::string> words;
    // Only root can switch to another user this way; otherwise the program runs directly. The "--"
    // ends setpriv's own options, so the program's arguments are not taken for them.
    if (options.unprivileged && geteuid() == 0) {
        const std::string id = std::to_string(kUnprivilegedId);
        words = {kSetpriv, "--reuid=" + id, "--regid=" + id, "--clear-groups", "--"};
    }
    words.push_back(path);
    words.insert(words.end(), arguments.begin(), arguments.end());
    return words;
}

// The pointers lead into the strings of texts, which must stay alive and unchanged until the
// spawn. The null at the end marks where the list stops.
std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

bool OthersMay(const std::filesystem::path& path, mode_t bits)
{
    struct stat info {};
    // All the bits must be set: mode 0754 gives others read only, so asking for read and execute
    // yields false, as does a failed stat.
    return stat(path.c_str(), &info) == 0 && (info.st_mode & bits) == bits;
}

}  // namespace

bool UnprivilegedCanRun(const std::string& path)
{
    if (geteuid() != 0) return true;
    const std::filesystem::path program = std::filesystem::absolute(path);
    if (!OthersMay(program, S_IROTH | S_IXOTH)) return false;
    for (std::filesystem::path folder = program.parent_path(); !folder.empty(); folder = folder.parent_path()) {
        if (!OthersMay(folder, S_IXOTH)) return false;
        // The root is its own parent, so the loop would never end without this: /a/b/tool checks
        // /a/b, /a and then /.
        if (folder == folder.root_path()) break;
    }
    return true;
}

RunningProgram::RunningProgram(const std::string& path, const std::vector<std::string>& arguments,
                               const ProgramOptions& options)
{
    std::vector<std::string> words = CommandWords(path, arguments, options);
    std::vector<std::string> environment = Environment(options);
    std::vector<char*> argv = Pointers(words);
    std::vector<char*> envp = Pointers(environment);
    const std::string folder = options.outputFolder.empty() ? "." : options.outputFolder;
    m_outFile = folder + "/" + kOutFile;
    m_errFile = folder + "/" + kErrFile;
    const SpawnActions actions(m_outFile, m_errFile);
    pid_t child = 0;
    // posix_spawn returns the error number instead of setting errno. With setpriv in front, a
    // program that cannot be executed is not reported here but shows in setpriv's exit code.
    if (const int error = posix_spawn(&child, argv[0], actions.get(), nullptr, argv.data(), envp.data()); error != 0) {
        ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(error);
        return;
    }
    m_child = child;
}

RunningProgram::~RunningProgram()
{
    if (m_child <= 0) return;
    kill(m_child, SIGKILL);
    Wait();
}

void RunningProgram::Signal(int signal)
{
    if (m_child > 0) kill(m_child, signal);
}

ProgramResult RunningProgram::Wait()
{
    ProgramResult result;
    if (m_child <= 0) return result;
    int status = 0;
    while (waitpid(m_child, &status, 0) < 0 && errno == EINTR) {}
    // Once reaped, the id may be given to another process, which a later Signal or the destructor
    // would otherwise hit.
    m_child = -1;
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    result.out = ReadFile(m_outFile);
    result.err = ReadFile(m_errFile);
    std::remove(m_outFile.c_str());
    std::remove(m_errFile.c_str());
    return result;
}

ProgramResult RunProgram(const std::string& path, const std::vector<std::string>& arguments,
                         const ProgramOptions& options)
{
    RunningProgram program(path, arguments, options);
    return program.Wait();
}

bool RunCommand(const std::vector<std::string>& words)
{
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        std::vector<char*> argv;
        for (const auto& word : words) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        if (chdir("/") != 0) _exit(127);
        execvp(argv[0], argv.data());
        // _exit skips the exit handlers and stream buffers copied from the parent. The 127 makes a
        // failed exec come back as false.
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace huxtest
