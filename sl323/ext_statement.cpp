/*
 * Ties a statement handle to a scope, so that leaving the scope frees it.
 */
#include "sl323/ext_statement.h"

#include "host/huxbase.h"
#include "sl323/ext_db.h"

ExtStatement::ExtStatement() : m_statement(GetExtDBStatement()) {}

ExtStatement::~ExtStatement()
{
    if (m_statement != nullptr) SQLFreeStmtWithErrorInfo(ExtDBConnection(), m_statement);
}

SQLRETURN ExtStatement::Execute(const std::string& text)
{
    return ExecExtDBStatement(m_statement, text);
}

void ExtStatement::Fail(const std::string& text)
{
    SQLHSTMT statement = m_statement;
    // Cleared first, so that the destructor does not free the handle again.
    m_statement = nullptr;
    ReportFailedExtStatement(text, statement);
}
