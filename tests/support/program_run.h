// Runs a program of the build as a person would from a shell, and collects
// its exit code and output.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace huxtest {

struct ProgramResult {
    int exitCode = -1;  // -1 when it did not exit normally (a crash)
    std::string out;
    std::string err;
};

struct ProgramOptions {
    // Changes to this process's environment for the program: a value sets
    // the variable, none removes it.
    std::map<std::string, std::optional<std::string>> environment;
    // Run as an unprivileged user (nobody) when this process runs as root,
    // so that file modes bind the program as they bind a user.
    bool unprivileged = false;
    // Where standard output and error are kept while it runs; the current
    // directory when empty.
    std::string outputFolder;
};

ProgramResult RunProgram(const std::string& path, const std::vector<std::string>& arguments,
                         const ProgramOptions& options = {});

// A program started and left running, for a test that acts on it meanwhile
// (sends it a signal). One not waited for is killed and reaped at the end.
class RunningProgram {
public:
    RunningProgram(const std::string& path, const std::vector<std::string>& arguments,
                   const ProgramOptions& options = {});
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool started() const { return m_child > 0; }
    void Signal(int signal);
    // Waits for its end; exitCode -1 when a signal ended it.
    ProgramResult Wait();

private:
    int m_child = -1;
    std::string m_outFile;
    std::string m_errFile;
};

// Runs a program without a shell, from the root folder (a server's owner
// may not enter the test's work directory) with this process's
// environment and output; true when it exits with 0.
bool RunCommand(const std::vector<std::string>& words);

// The user that RunProgram runs an unprivileged program as.
inline constexpr int kUnprivilegedId = 65534;

// Whether a program run unprivileged can be started at the path: always
// when this process is not root; as root, when every folder above it lets
// others in and the file lets them read and run it (a build inside a folder
// of mode 0700 does not).
bool UnprivilegedCanRun(const std::string& path);

}  // namespace huxtest
