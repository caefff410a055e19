#include "mapping/station_code_map.h"

#include <map>
#include <string>

#include "base/control_bytes.h"
#include "core/sql_text.h"
#include "core/station_keys.h"
#include "host/huxbase.h"
#include "mapping/mapping_store.h"

namespace {

// A code cut at a NUL names another station's rows and file; other control
// bytes have no place in a station code either.
bool UsableCode(const CHUXTOSLID& row)
{
    if (!HoldsControlByte(row.m_stationCode)) return true;
    WriteErrorInfo(FormatSql(kControlByteCodeLog, row.m_rtuId, EscapeControlBytes(row.m_stationCode).c_str()));
    return false;
}

}  // namespace

void LoadStationCodeMap()
{
    std::map<int, std::string> codes;
    CObArray records;
    if (LoadAllMappings(records).done()) {
        for (const auto& object : records) {
            const auto* row = dynamic_cast<const CHUXTOSLID*>(object.get());
            if (row && UsableCode(*row)) codes[row->m_rtuId] = row->m_stationCode;
        }
    }
    DestroyObA(records);
    SetStationCodeMap(std::move(codes));
}
