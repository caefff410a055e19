/*
 * Keeps both limits as they were, changes only the soft one, and puts them back only if that
 * change succeeded.
 */
#include "tests/support/open_file_limit.h"

namespace huxtest {

OpenFileLimit::OpenFileLimit(rlim_t soft)
{
    if (getrlimit(RLIMIT_NOFILE, &m_before) != 0) return;
    rlimit changed = m_before;
    changed.rlim_cur = soft;
    m_set = setrlimit(RLIMIT_NOFILE, &changed) == 0;
}

OpenFileLimit::~OpenFileLimit()
{
    if (m_set) setrlimit(RLIMIT_NOFILE, &m_before);
}

}  // namespace huxtest
