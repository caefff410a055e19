// The host log split into its lines, for the host library's tests.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "huxhost/host_control.h"

namespace hostlibtest {

inline std::vector<std::string> HostLogLines()
{
    std::vector<std::string> lines;
    std::istringstream in(HostReadLog());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace hostlibtest
