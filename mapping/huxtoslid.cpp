#include "mapping/huxtoslid.h"

#include <cstdlib>

#include "mapping/column_text.h"
#include "core/sql_text.h"

namespace {

constexpr const char* kDeleteForm = "DELETE FROM HUXTOSLID WHERE RTUID=%d";
constexpr const char* kUpdateForm = "UPDATE HUXTOSLID SET SLID=? WHERE RTUID=%d";
constexpr const char* kInsertForm = "INSERT INTO HUXTOSLID (RTUID,SLID) VALUES (%d,?)";
constexpr const char* kSelectText = "SELECT RTUID,SLID FROM HUXTOSLID";

}  // namespace

std::unique_ptr<CDBObj> CHUXTOSLID::Copy() const { return std::make_unique<CHUXTOSLID>(*this); }

bool CHUXTOSLID::Changed(const CDBObj& other) const
{
    const auto* row = dynamic_cast<const CHUXTOSLID*>(&other);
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
    default:
        return {};
    }
}

void CHUXTOSLID::GetData(SQLHSTMT statement)
{
    m_rtuId = static_cast<int>(std::strtol(ColumnText(statement, 1).c_str(), nullptr, 10));
    m_stationCode = ColumnText(statement, 2);
}

bool CHUXTOSLID::BindsStationCode(int operation) { return operation == kOpUpdate || operation == kOpInsert; }
