/*
 * Holds the ODBC environment in a function-local static that is built once, so a refused handle
 * stays null for the rest of the run.
 */
#include "huxhost/lib/odbc_environment.h"

#include <sqlext.h>

#include <cstdint>

namespace huxhost {
namespace {

class Environment {
public:
    Environment()
    {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env))) {
            m_env = nullptr;
            return;
        }
        // Must precede the first connection: the driver manager refuses connection handles while
        // no ODBC version is set.
        SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(static_cast<intptr_t>(SQL_OV_ODBC3)), 0);
    }
    ~Environment()
    {
        if (m_env) SQLFreeHandle(SQL_HANDLE_ENV, m_env);
    }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    SQLHENV Handle() const { return m_env; }

private:
    SQLHENV m_env = nullptr;
};

}  // namespace

SQLHENV OdbcEnvironment()
{
    static Environment environment;
    return environment.Handle();
}

}  // namespace huxhost
