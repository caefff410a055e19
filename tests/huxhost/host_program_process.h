// Runs the built huxhost program in the current directory, as a person would
// from a shell, and collects its exit code and output.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace huxtest {

struct ProgramResult {
    int exitCode = -1;  // -1 when it did not exit normally (a crash)
    std::string out;
    std::string err;
};

// With a limit of open files, the program is started under that soft
// limit (RLIMIT_NOFILE); a limit that cannot be set fails the test.
ProgramResult RunHuxhost(const std::vector<std::string>& arguments, std::optional<size_t> openFileLimit = {});

}  // namespace huxtest
