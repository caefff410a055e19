/*
 * Runs statement texts on a station's handle and frees that handle no more than once.
 */
#include "localcache/local_statement.h"

#include <string>

// m_lock is declared before m_statement, so it is constructed first and GetStatement already runs
// under the lock.
LocalStatement::LocalStatement(CSaveHisData& database)
    : m_database(database), m_statement(database.GetStatement())
{
}

LocalStatement::~LocalStatement()
{
    Free();
}

SQLRETURN LocalStatement::ExecDirect(const std::string& text)
{
    std::string statementText = text;
    return SQLExecDirect(m_statement, reinterpret_cast<SQLCHAR*>(statementText.data()), SQL_NTS);
}

void LocalStatement::FailAndDisconnect()
{
    // The diagnostics belong to the handle, so they are read before it is freed.
    WriteSQLErrorInfo(m_database.Connection(), m_statement);
    Free();
    m_database.CloseLocalDB();
}

void LocalStatement::Free()
{
    if (m_statement == nullptr) return;
    SQLFreeStmtWithErrorInfo(m_database.Connection(), m_statement);
    m_statement = nullptr;
}
