#include "tests/support/thread_state.h"

#include <unistd.h>

#include <string>
#include <sys/syscall.h>

#include "tests/support/files.h"

namespace huxtest {

int CurrentThreadId()
{
    return static_cast<int>(syscall(SYS_gettid));
}

char ThreadState(int threadId)
{
    // "tid (name) S ...": the name may hold blanks and parentheses itself.
    const std::string stat = ReadFile("/proc/self/task/" + std::to_string(threadId) + "/stat");
    const size_t nameEnd = stat.rfind(')');
    return nameEnd == std::string::npos || nameEnd + 2 >= stat.size() ? '?' : stat[nameEnd + 2];
}

bool ThreadIsAsleep(int threadId)
{
    return ThreadState(threadId) == 'S';
}

}  // namespace huxtest
