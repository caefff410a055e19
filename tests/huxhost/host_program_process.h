// Runs the built huxhost program in the current directory, as a person would
// from a shell, and collects its exit code and output.
#pragma once

#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace huxtest {

ProgramResult RunHuxhost(const std::vector<std::string>& arguments);

}  // namespace huxtest
