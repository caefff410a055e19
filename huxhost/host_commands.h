// The commands of the host program, each from a parsed command line to an
// exit code, writing its result to `out` and its one error line to `err`.
#pragma once

#include <ostream>

#include "huxhost/command_line.h"

enum ExitCode : int {
    kExitDone = 0,
    kExitBadFile = 1,     // a missing, unreadable or malformed input file, or an unwritable output
    kExitPluginLoad = 2,  // the plug-in cannot be loaded or lacks an export
    kExitUsage = 3,       // bad command line
    kExitAbandoned = 4,   // the plug-in gave up batches that it had accepted
};

int RunCommand(const CommandLine& line, std::ostream& out, std::ostream& err);
