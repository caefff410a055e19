#include "huxhost/mapping_codes.h"

#include <sqlext.h>

#include "host/held_statement.h"
#include "huxhost/lib/column_text.h"

namespace {
constexpr const char* kSelectMappings = "SELECT RTUID,SLID FROM HUXTOSLID";
}  // namespace

std::map<int, std::string> ReadMappingCodes()
{
    std::map<int, std::string> codes;
    const HeldHostStatement statement(LockHSTMT());
    if (!statement) return codes;
    SQLCHAR* text = reinterpret_cast<SQLCHAR*>(const_cast<char*>(kSelectMappings));
    if (SQL_SUCCEEDED(SQLExecDirect(statement.get(), text, SQL_NTS))) {
        while (SQL_SUCCEEDED(SQLFetch(statement.get())))
            codes[huxhost::ReadColumnInt(statement.get(), 1)] = huxhost::ReadColumnText(statement.get(), 2);
    }
    SQLFreeStmt(statement.get(), SQL_CLOSE);
    return codes;
}
