#include "tests/huxhost/host_program_process.h"

#include <gtest/gtest.h>

#include "tests/support/open_file_limit.h"

namespace huxtest {

ProgramResult RunHuxhost(const std::vector<std::string>& arguments, std::optional<size_t> openFileLimit)
{
    // The child takes this process's limits when it is started.
    std::optional<OpenFileLimit> limit;
    if (openFileLimit) {
        limit.emplace(static_cast<rlim_t>(*openFileLimit));
        if (!limit->set()) ADD_FAILURE() << "cannot set the limit of open files to " << *openFileLimit;
    }
    return RunProgram(HUXHOST_PATH, arguments);
}

}  // namespace huxtest
