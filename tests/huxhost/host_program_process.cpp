#include "tests/huxhost/host_program_process.h"

namespace huxtest {

ProgramResult RunHuxhost(const std::vector<std::string>& arguments)
{
    return RunProgram(HUXHOST_PATH, arguments);
}

}  // namespace huxtest
