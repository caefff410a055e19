#include "core/domain_types.h"
#include "core/settings.h"
#include "sl323/ext_db.h"
#include "core/sql_text.h"
#include "odbc/literal.h"
#include "sl323/writers.h"

namespace {

constexpr StatementForm kFactVInsert{
    "INSERT INTO %s.ST_V_R (STCD,TM,FACTV) VALUES ('%s',{ts '%s'},%4.3f)",
    "INSERT INTO ST_V_R (STCD,TM,FACTV) VALUES ('%s',{ts '%s'},%4.3f)",
};
constexpr StatementForm kFactVUpdate{
    "UPDATE %s.ST_V_R SET FACTV=%g WHERE STCD='%s' AND TM={ts '%s'}",
    "UPDATE ST_V_R SET FACTV=%g WHERE STCD='%s' AND TM={ts '%s'}",
};

void UpdateFactV(const HuxSample& sample, const std::string& stationKey)
{
    ExecExtDBSQL(FormatForOwner(OwnerPrefix(), kFactVUpdate, static_cast<double>(sample.value),
                                odbc::SqlLiteralBody(stationKey).c_str(), TimeText(sample.time).c_str()));
}

void InsertFactV(const HuxSample& sample, const std::string& stationKey)
{
    ExecExtDBSQL(FormatForOwner(OwnerPrefix(), kFactVInsert, odbc::SqlLiteralBody(stationKey).c_str(),
                                TimeText(sample.time).c_str(), static_cast<double>(sample.value)));
}

}  // namespace

void WriteFactV(const HuxSample& sample, const std::string& stationKey)
{
    if (ExtDBRecordExists(stationKey, sample.time, table::kFactV))
        UpdateFactV(sample, stationKey);
    else
        InsertFactV(sample, stationKey);
}
