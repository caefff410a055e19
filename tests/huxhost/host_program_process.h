// Runs the built huxhost program in the current directory, as a person would
// from a shell, and collects its exit code and output.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace huxtest {

// With a limit of open files, the program is started under that limit
// (RLIMIT_NOFILE) as both its soft and its hard one.
ProgramResult RunHuxhost(const std::vector<std::string>& arguments, std::optional<size_t> openFileLimit = {});

}  // namespace huxtest
