// The check program: every check in order, one line each, then a summary.
#pragma once

#include <ostream>
#include <string>

struct CheckOptions {
    // A station network whose RTU ids the plug-in writes under; empty: none.
    std::string networkPath;
};

inline constexpr int kAllHold = 0;
inline constexpr int kSomeFail = 1;

// Runs in the current directory, with the plug-in's settings and connection
// code; kAllHold only when every check holds.
int RunChecks(const CheckOptions& options, std::ostream& out);
