/*
 * Hands out ODBC environments in turn from a fixed set of slots. An atomic counter picks the slot,
 * and a lock guards its filling and reading. KeepEnvironments only constructs the set, without
 * making an environment in it.
 */
#include "odbc/environment.h"

#include <sqlext.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "base/mutex.h"

namespace odbc {

Environment::Environment()
{
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_handle))) {
        m_handle = nullptr;
        return;
    }
    // The version has to be set before a connection is allocated in the environment.
    SQLSetEnvAttr(m_handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(static_cast<intptr_t>(SQL_OV_ODBC3)),
                  0);
}

Environment::~Environment()
{
    if (m_handle) SQLFreeHandle(SQL_HANDLE_ENV, m_handle);
}

namespace {

class EnvironmentSet {
public:
    SQLHENV Next()
    {
        const size_t index = m_next.fetch_add(1, std::memory_order_relaxed) % kConnectionEnvironments;
        LockGuard lock(m_lock);
        std::unique_ptr<Environment>& environment = m_environments[index];
        // A slot whose environment was refused is tried again at its next turn.
        if (!environment || !environment->handle()) environment = std::make_unique<Environment>();
        return environment->handle();
    }

private:
    Mutex m_lock;
    std::array<std::unique_ptr<Environment>, kConnectionEnvironments> m_environments GUARDED_BY(m_lock);
    std::atomic<size_t> m_next{0};
};

EnvironmentSet& Environments()
{
    static EnvironmentSet environments;
    return environments;
}

}  // namespace

SQLHENV ConnectionEnvironment()
{
    return Environments().Next();
}

void KeepEnvironments()
{
    Environments();
}

}  // namespace odbc
