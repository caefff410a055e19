/*
 * Makes the environment on the first SharedEnvironment call and keeps the outcome, so after a
 * refusal later calls return null without another try.
 */
#include "odbc/environment.h"

#include <sqlext.h>

#include <cstdint>

namespace odbc {

Environment::Environment()
{
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_handle))) {
        m_handle = nullptr;
        return;
    }
    // The version must be declared before a connection can be allocated.
    SQLSetEnvAttr(m_handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(static_cast<intptr_t>(SQL_OV_ODBC3)),
                  0);
}

Environment::~Environment()
{
    if (m_handle) SQLFreeHandle(SQL_HANDLE_ENV, m_handle);
}

SQLHENV SharedEnvironment()
{
    static const Environment environment;
    return environment.handle();
}

}  // namespace odbc
