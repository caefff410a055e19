// The process's limit of open files, raised at start from its soft value to
// its hard one: each open station cache holds three files, so the host's
// usual soft limit of 1024 would keep a network of a few hundred stations
// from staying connected.
#pragma once

#include <string>

// Raises the soft limit to the hard limit; the log line that says so (or
// why not).
std::string RaiseOpenFileLimit();

inline constexpr const char* kOpenFilesRaisedLine =
    "huxhost: open files allowed: %llu (raised from %llu, the hard limit)";
inline constexpr const char* kOpenFilesKeptLine = "huxhost: open files allowed: %llu (the hard limit)";
inline constexpr const char* kOpenFilesFailedLine = "huxhost: open files allowed: %llu (cannot raise to %llu: %s)";
