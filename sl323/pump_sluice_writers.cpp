/*
 * Writes pump and sluice levels, where one row holds the two sides of a station in separate
 * columns. The data type picks the column through ColumnOf, and the probe picks update or insert.
 * Both kinds share the side-level helpers and differ in the table they pass.
 */
#include "core/domain_types.h"
#include "core/settings.h"
#include "sl323/ext_db.h"
#include "sl323/row_statements.h"
#include "sl323/writers.h"

namespace {

void UpdateSideLevel(const TwoSidedTable& table, const HuxSample& sample, const std::string& stationKey, int flag,
                     int dataType)
{
    ExecExtDBSQL(SideLevelUpdateStatement(CurrentSettings(), table.ColumnOf(dataType), stationKey, sample.time,
                                          sample.value, flag));
}

void InsertSideLevel(const TwoSidedTable& table, const HuxSample& sample, const std::string& stationKey, int flag,
                     int dataType)
{
    ExecExtDBSQL(SideLevelInsertStatement(CurrentSettings(), table.ColumnOf(dataType), stationKey, sample.time,
                                          sample.value, flag));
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
    // A flag word of 1 gives 1; another value, such as 2, gives 0.
    return sample.flagWord == 1 ? 1 : 0;
}

}  // namespace

void WritePumpLevel(const HuxSample& sample, const std::string& stationKey, int dataType)
{
    const int flag = FlagOf(sample);
    // The probe looks at station and time, not at the column. Once the PPUPZ level of 08:00 has
    // made the row, the PPDWZ level of 08:00 finds it and updates it instead of inserting a second
    // one.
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
