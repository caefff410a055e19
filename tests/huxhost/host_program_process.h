// Runs the built huxhost program in the current directory, as a person would
// from a shell, and collects its exit code and output.
#pragma once

#include <string>
#include <vector>

namespace huxtest {

struct ProgramResult {
    int exitCode = -1;  // -1 when it did not exit normally (a crash)
    std::string out;
    std::string err;
};

ProgramResult RunHuxhost(const std::vector<std::string>& arguments);

}  // namespace huxtest
