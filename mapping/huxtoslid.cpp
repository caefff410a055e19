/*
 * Turns a row of the mapping table into SQL text and back: GetOPStr picks the statement for an
 * operation code and writes the RTU id into it, and GetData fills the fields from a fetched row.
 */
#include "mapping/huxtoslid.h"

#include "core/sql_text.h"
#include "odbc/column_text.h"

namespace {

constexpr const char* kDeleteForm = "DELETE FROM HUXTOSLID WHERE RTUID=%d";
constexpr const char* kUpdateForm = "UPDATE HUXTOSLID SET SLID=? WHERE RTUID=%d";
constexpr const char* kInsertForm = "INSERT INTO HUXTOSLID (RTUID,SLID) VALUES (%d,?)";
constexpr const char* kSelectText = "SELECT RTUID,SLID FROM HUXTOSLID";

}  // namespace

std::unique_ptr<CDBObj> CHUXTOSLID::Copy() const
{
    return std::make_unique<CHUXTOSLID>(*this);
}

bool CHUXTOSLID::Changed(const CDBObj& other) const
{
    const auto* row = dynamic_cast<const CHUXTOSLID*>(&other);
    // An object of another type counts as changed.
    return !row || row->m_rtuId != m_rtuId || row->m_stationCode != m_stationCode;
}

std::string CHUXTOSLID::GetOPStr(int operation) const
{
    switch (operation) {
    case kOpDelete:
        return FormatSql(kDeleteForm, m_rtuId);
    case kOpUpdate:
        return FormatSql(kUpdateForm, m_rtuId);
    case kOpInsert:
        return FormatSql(kInsertForm, m_rtuId);
    case kOpSelect:
        return kSelectText;
    // An unknown code gives an empty text, which ExecuteMappingOn turns into an error.
    default:
        return {};
    }
}

void CHUXTOSLID::GetData(SQLHSTMT statement)
{
    m_rtuId = odbc::ColumnInt(statement, 1);
    m_stationCode = odbc::ColumnText(statement, 2).value_or(std::string());
}

bool CHUXTOSLID::BindsStationCode(int operation)
{
    // Must name exactly the operations whose text holds a '?'.
    return operation == kOpUpdate || operation == kOpInsert;
}
