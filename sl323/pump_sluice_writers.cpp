#include "core/settings.h"
#include "core/domain_types.h"
#include "sl323/ext_db.h"
#include "core/sql_text.h"
#include "odbc/literal.h"
#include "sl323/writers.h"

namespace {

constexpr StatementForm kPumpUpInsertWithFlag{
    "INSERT INTO %s.ST_PUMP_R (STCD,TM,PPUPZ,FLAG) VALUES ('%s',{ts '%s'},%4.3f,%d)",
    "INSERT INTO ST_PUMP_R (STCD,TM,PPUPZ,FLAG) VALUES ('%s',{ts '%s'},%4.3f,%d)",
};
constexpr StatementForm kPumpUpInsert{
    "INSERT INTO %s.ST_PUMP_R (STCD,TM,PPUPZ) VALUES ('%s',{ts '%s'},%4.3f)",
    "INSERT INTO ST_PUMP_R (STCD,TM,PPUPZ) VALUES ('%s',{ts '%s'},%4.3f)",
};
constexpr StatementForm kPumpDownInsertWithFlag{
    "INSERT INTO %s.ST_PUMP_R (STCD,TM,PPDWZ,FLAG) VALUES ('%s',{ts '%s'},%4.3f,%d)",
    "INSERT INTO ST_PUMP_R (STCD,TM,PPDWZ,FLAG) VALUES ('%s',{ts '%s'},%4.3f,%d)",
};
constexpr StatementForm kPumpDownInsert{
    "INSERT INTO %s.ST_PUMP_R (STCD,TM,PPDWZ) VALUES ('%s',{ts '%s'},%4.3f)",
    "INSERT INTO ST_PUMP_R (STCD,TM,PPDWZ) VALUES ('%s',{ts '%s'},%4.3f)",
};
constexpr StatementForm kPumpUpUpdateWithFlag{
    "UPDATE %s.ST_PUMP_R SET PPUPZ=%4.3f, FLAG=%d WHERE STCD = '%s' AND TM = {ts '%s'}",
    "UPDATE ST_PUMP_R SET PPUPZ=%4.3f, FLAG=%d WHERE STCD = '%s' AND TM = {ts '%s'}",
};
constexpr StatementForm kPumpUpUpdate{
    "UPDATE %s.ST_PUMP_R SET PPUPZ=%4.3f WHERE STCD = '%s' AND TM = {ts '%s'}",
    "UPDATE ST_PUMP_R SET PPUPZ=%4.3f WHERE STCD = '%s' AND TM = {ts '%s'}",
};
constexpr StatementForm kPumpDownUpdateWithFlag{
    "UPDATE %s.ST_PUMP_R SET PPDWZ=%4.3f, FLAG=%d WHERE STCD = '%s' AND TM = {ts '%s'}",
    "UPDATE ST_PUMP_R SET PPDWZ=%4.3f, FLAG=%d WHERE STCD = '%s' AND TM = {ts '%s'}",
};
constexpr StatementForm kPumpDownUpdate{
    "UPDATE %s.ST_PUMP_R SET PPDWZ=%4.3f WHERE STCD = '%s' AND TM = {ts '%s'}",
    "UPDATE ST_PUMP_R SET PPDWZ=%4.3f WHERE STCD = '%s' AND TM = {ts '%s'}",
};

constexpr StatementForm kSluiceUpInsertWithFlag{
    "INSERT INTO %s.ST_WAS_R (STCD,TM,UPZ,FLAG) VALUES ('%s',{ts '%s'},%4.3f,%d)",
    "INSERT INTO ST_WAS_R (STCD,TM,UPZ,FLAG) VALUES ('%s',{ts '%s'},%4.3f,%d)",
};
constexpr StatementForm kSluiceUpInsert{
    "INSERT INTO %s.ST_WAS_R (STCD,TM,UPZ) VALUES ('%s',{ts '%s'},%4.3f)",
    "INSERT INTO ST_WAS_R (STCD,TM,UPZ) VALUES ('%s',{ts '%s'},%4.3f)",
};
constexpr StatementForm kSluiceDownInsertWithFlag{
    "INSERT INTO %s.ST_WAS_R (STCD,TM,DWZ,FLAG) VALUES ('%s',{ts '%s'},%4.3f,%d)",
    "INSERT INTO ST_WAS_R (STCD,TM,DWZ,FLAG) VALUES ('%s',{ts '%s'},%4.3f,%d)",
};
constexpr StatementForm kSluiceDownInsert{
    "INSERT INTO %s.ST_WAS_R (STCD,TM,DWZ) VALUES ('%s',{ts '%s'},%4.3f)",
    "INSERT INTO ST_WAS_R (STCD,TM,DWZ) VALUES ('%s',{ts '%s'},%4.3f)",
};
constexpr StatementForm kSluiceUpUpdateWithFlag{
    "UPDATE %s.ST_WAS_R SET UPZ=%4.3f, FLAG=%d WHERE STCD = '%s' AND TM = {ts '%s'}",
    "UPDATE ST_WAS_R SET UPZ=%4.3f, FLAG=%d WHERE STCD = '%s' AND TM = {ts '%s'}",
};
constexpr StatementForm kSluiceUpUpdate{
    "UPDATE %s.ST_WAS_R SET UPZ=%4.3f WHERE STCD = '%s' AND TM = {ts '%s'}",
    "UPDATE ST_WAS_R SET UPZ=%4.3f WHERE STCD = '%s' AND TM = {ts '%s'}",
};
constexpr StatementForm kSluiceDownUpdateWithFlag{
    "UPDATE %s.ST_WAS_R SET DWZ=%4.3f, FLAG=%d WHERE STCD = '%s' AND TM = {ts '%s'}",
    "UPDATE ST_WAS_R SET DWZ=%4.3f, FLAG=%d WHERE STCD = '%s' AND TM = {ts '%s'}",
};
constexpr StatementForm kSluiceDownUpdate{
    "UPDATE %s.ST_WAS_R SET DWZ=%4.3f WHERE STCD = '%s' AND TM = {ts '%s'}",
    "UPDATE ST_WAS_R SET DWZ=%4.3f WHERE STCD = '%s' AND TM = {ts '%s'}",
};

// The forms of one level column.
struct ColumnForms {
    const StatementForm& insertWithFlag;
    const StatementForm& insert;
    const StatementForm& updateWithFlag;
    const StatementForm& update;
};

// A table of levels on both sides of a structure: the upstream column takes
// the upstream data type, the downstream column every other.
struct TwoSidedTable {
    const char* name;
    int upstreamDataType;
    ColumnForms upstream;
    ColumnForms downstream;

    const ColumnForms& ColumnOf(int dataType) const { return dataType == upstreamDataType ? upstream : downstream; }
};

constexpr TwoSidedTable kPumpTable{
    table::kPump,
    kDataPumpUpstream,
    {kPumpUpInsertWithFlag, kPumpUpInsert, kPumpUpUpdateWithFlag, kPumpUpUpdate},
    {kPumpDownInsertWithFlag, kPumpDownInsert, kPumpDownUpdateWithFlag, kPumpDownUpdate},
};
constexpr TwoSidedTable kSluiceTable{
    table::kSluice,
    kDataSluiceUpstream,
    {kSluiceUpInsertWithFlag, kSluiceUpInsert, kSluiceUpUpdateWithFlag, kSluiceUpUpdate},
    {kSluiceDownInsertWithFlag, kSluiceDownInsert, kSluiceDownUpdateWithFlag, kSluiceDownUpdate},
};

void UpdateSideLevel(const TwoSidedTable& table, const HuxSample& sample, const std::string& stationKey, int flag,
                     int dataType)
{
    const SettingsValues settings = CurrentSettings();
    const ColumnForms& column = table.ColumnOf(dataType);
    const std::string key = odbc::SqlLiteralBody(stationKey);
    const std::string time = TimeText(sample.time);
    const double level = sample.value;
    if (HasFlagColumn(settings.databaseType()))
        ExecExtDBSQL(
            FormatForOwner(settings.preName, column.updateWithFlag, level, flag, key.c_str(), time.c_str()));
    else
        ExecExtDBSQL(FormatForOwner(settings.preName, column.update, level, key.c_str(), time.c_str()));
}

void InsertSideLevel(const TwoSidedTable& table, const HuxSample& sample, const std::string& stationKey, int flag,
                     int dataType)
{
    const SettingsValues settings = CurrentSettings();
    const ColumnForms& column = table.ColumnOf(dataType);
    const std::string key = odbc::SqlLiteralBody(stationKey);
    const std::string time = TimeText(sample.time);
    const double level = sample.value;
    if (HasFlagColumn(settings.databaseType()))
        ExecExtDBSQL(
            FormatForOwner(settings.preName, column.insertWithFlag, key.c_str(), time.c_str(), level, flag));
    else
        ExecExtDBSQL(FormatForOwner(settings.preName, column.insert, key.c_str(), time.c_str(), level));
}

void UpdatePumpLevel(const HuxSample& sample, const std::string& stationKey, int flag, int dataType)
{
    UpdateSideLevel(kPumpTable, sample, stationKey, flag, dataType);
}

void UpdateSluiceLevel(const HuxSample& sample, const std::string& stationKey, int flag, int dataType)
{
    UpdateSideLevel(kSluiceTable, sample, stationKey, flag, dataType);
}

int FlagOf(const HuxSample& sample)
{
    return sample.flagWord == 1 ? 1 : 0;
}

}  // namespace

void WritePumpLevel(const HuxSample& sample, const std::string& stationKey, int dataType)
{
    const int flag = FlagOf(sample);
    if (ExtDBRecordExists(stationKey, sample.time, kPumpTable.name))
        UpdatePumpLevel(sample, stationKey, flag, dataType);
    else
        InsertSideLevel(kPumpTable, sample, stationKey, flag, dataType);
}

void WriteSluiceLevel(const HuxSample& sample, const std::string& stationKey, int dataType)
{
    const int flag = FlagOf(sample);
    if (ExtDBRecordExists(stationKey, sample.time, kSluiceTable.name))
        UpdateSluiceLevel(sample, stationKey, flag, dataType);
    else
        InsertSideLevel(kSluiceTable, sample, stationKey, flag, dataType);
}
