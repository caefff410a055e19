// The process's soft limit of open files, set for a scope and restored
// after it (a program started meanwhile keeps the limit).
#pragma once

#include <sys/resource.h>

namespace huxtest {

class OpenFileLimit {
public:
    explicit OpenFileLimit(rlim_t soft);
    ~OpenFileLimit();
    OpenFileLimit(const OpenFileLimit&) = delete;
    OpenFileLimit& operator=(const OpenFileLimit&) = delete;

    // False when the limit could not be set (above the hard limit, say).
    bool set() const { return m_set; }

private:
    rlimit m_before{};
    bool m_set = false;
};

}  // namespace huxtest
