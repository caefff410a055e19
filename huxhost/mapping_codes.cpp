/*
 * Reads the mapping table row by row through a statement taken from the host, with UnLockHSTMT
 * handed over as its release.
 */
#include "huxhost/mapping_codes.h"

#include "host/huxbase.h"
#include "odbc/column_text.h"
#include "odbc/statement.h"

namespace {
constexpr const char* kSelectMappings = "SELECT RTUID,SLID FROM HUXTOSLID";
}  // namespace

std::map<int, std::string> ReadMappingCodes()
{
    std::map<int, std::string> codes;
    odbc::Statement statement = odbc::Statement::Adopt(LockHSTMT(), &UnLockHSTMT);
    if (!statement || !statement.Execute(kSelectMappings).successOrInfo()) return codes;
    // A later row for the same RTU replaces the earlier one.
    while (statement.Fetch().successOrInfo())
        codes[odbc::ColumnInt(statement.handle(), 1)] = statement.ColumnText(2).value_or(std::string());
    return codes;
}
