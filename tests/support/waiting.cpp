/*
 * Polls a caller's condition on the calling thread, timed by the steady clock so that changes to
 * the system time do not move the deadline.
 */
#include "tests/support/waiting.h"

#include <thread>

namespace huxtest {
namespace {

constexpr auto kPollInterval = 20ms;

}  // namespace

::testing::AssertionResult WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound,
                                     const std::function<std::string()>& describe)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        if (condition()) return ::testing::AssertionSuccess();
        // Checked only after a poll, so even a zero bound gets one look.
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(kPollInterval);
    }
    return ::testing::AssertionFailure() << "not within " << bound.count() << " ms: " << describe();
}

}  // namespace huxtest
