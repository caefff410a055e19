/*
 * Reads environment variables as strings and treats an unset one like an empty one, so callers
 * need only test for emptiness.
 */
#include "tests/support/environment_variable.h"

#include <cstdlib>

namespace huxtest {

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string EnvOr(const char* name, const std::string& fallback)
{
    const std::string value = Env(name);
    return value.empty() ? fallback : value;
}

}  // namespace huxtest
