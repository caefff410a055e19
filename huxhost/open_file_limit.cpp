/*
 * Lifts the process's soft limit of open files to the hard one and returns a line for the log,
 * whatever the outcome.
 */
#include "huxhost/open_file_limit.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>

namespace {

// Text beyond 255 characters is cut off.
template <class... Values>
std::string Line(const char* form, Values... values)
{
    char line[256];
    std::snprintf(line, sizeof line, form, values...);
    return line;
}

}  // namespace

std::string RaiseOpenFileLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return Line("huxhost: open files allowed: unknown (%s)", std::strerror(errno));
    const auto soft = static_cast<unsigned long long>(limit.rlim_cur);
    const auto hard = static_cast<unsigned long long>(limit.rlim_max);
    if (limit.rlim_cur == limit.rlim_max) return Line(kOpenFilesKeptLine, soft);
    const rlim_t before = limit.rlim_cur;
    // Only the soft value changes, which needs no privilege. With 1024 soft and 4096 hard, the
    // line reports 4096, raised from 1024.
    limit.rlim_cur = limit.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return Line(kOpenFilesFailedLine, soft, hard, std::strerror(errno));
    return Line(kOpenFilesRaisedLine, hard, static_cast<unsigned long long>(before));
}
