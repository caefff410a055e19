#include "tests/huxhost/host_program_process.h"

#include <gtest/gtest.h>

#include <string>

namespace huxtest {

namespace {

constexpr const char* kPrlimit = "/usr/bin/prlimit";

}  // namespace

// The limit is both the soft and the hard one, for the child alone (through
// util-linux's prlimit): huxhost raises its soft limit to the hard one.
ProgramResult RunHuxhost(const std::vector<std::string>& arguments, std::optional<size_t> openFileLimit)
{
    if (!openFileLimit) return RunProgram(HUXHOST_PATH, arguments);
    const std::string limit = std::to_string(*openFileLimit);
    std::vector<std::string> limited = {"--nofile=" + limit + ":" + limit, "--", HUXHOST_PATH};
    limited.insert(limited.end(), arguments.begin(), arguments.end());
    return RunProgram(kPrlimit, limited);
}

}  // namespace huxtest
