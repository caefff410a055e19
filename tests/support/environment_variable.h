// The variables by which the test scripts hand their servers to the tests.
#pragma once

#include <string>

namespace huxtest {

// The variable's value; empty when it is not set.
std::string Env(const char* name);
// The variable's value, or the fallback when it is unset or empty.
std::string EnvOr(const char* name, const std::string& fallback);

}  // namespace huxtest
