// Waiting for something another thread or process does: polled, with a
// bound, and when the bound passes the failure tells what was seen then.
// Never a sleep in the hope that it has happened meanwhile.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

namespace huxtest {

using namespace std::chrono_literals;

// Long enough for a loaded machine, short enough not to stall a run.
inline constexpr std::chrono::milliseconds kWaitBound = 10s;

// Polls `condition` until it holds or `bound` has passed. The failure names
// the bound and what `describe` tells (called once, after the last poll).
::testing::AssertionResult WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound,
                                     const std::function<std::string()>& describe);

// Polls `observe` until it gives `expected`; the failure tells the last
// value it gave.
template <typename Observe, typename Expected>
::testing::AssertionResult WaitUntilEqual(Observe observe, const Expected& expected,
                                          std::chrono::milliseconds bound = kWaitBound)
{
    decltype(observe()) seen{};
    return WaitUntil(
        [&] {
            seen = observe();
            return seen == expected;
        },
        bound,
        [&] { return "saw " + ::testing::PrintToString(seen) + ", waited for " + ::testing::PrintToString(expected); });
}

}  // namespace huxtest
