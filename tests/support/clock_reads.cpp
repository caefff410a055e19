/*
 * Counts each call of HuxClockNow under the id of the calling thread, in one map guarded by a
 * mutex that ClockReadsBy also takes, then forwards to the next definition that dlsym finds.
 */
#include "tests/support/clock_reads.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include "host/clock.h"

namespace huxtest {
namespace {

// The host library's HuxClockNow, by its C++ name.
constexpr const char* kHostClockSymbol = "_Z11HuxClockNowv";

using HostClock = CDateTime (*)();

HostClock TheHostClock()
{
    // RTLD_NEXT skips the HuxClockNow defined below; finding that one would make it call itself
    // without end.
    static const HostClock clock = reinterpret_cast<HostClock>(dlsym(RTLD_NEXT, kHostClockSymbol));
    if (clock == nullptr) {
        std::fprintf(stderr, "clock_reads: the host library's %s is not found\n", kHostClockSymbol);
        std::abort();
    }
    return clock;
}

struct Reads {
    std::mutex mutex;
    std::map<std::thread::id, uint64_t> byThread;
};

Reads& TheReads()
{
    static Reads reads;
    return reads;
}

void CountRead()
{
    Reads& reads = TheReads();
    std::lock_guard lock(reads.mutex);
    ++reads.byThread[std::this_thread::get_id()];
}

}  // namespace

uint64_t ClockReadsBy(std::thread::id thread)
{
    Reads& reads = TheReads();
    std::lock_guard lock(reads.mutex);
    const auto found = reads.byThread.find(thread);
    // A thread without an entry has made no reads; looking it up adds none.
    return found == reads.byThread.end() ? 0 : found->second;
}

}  // namespace huxtest

CDateTime HuxClockNow()
{
    huxtest::CountRead();
    return huxtest::TheHostClock()();
}
