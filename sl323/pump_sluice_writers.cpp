/*
 * Writes the level of one side of a pumping station or a sluice. Both kinds share one path and
 * differ only in the table description passed in, which supplies the table name for the probe and
 * the column forms for the statement.
 */
#include "core/domain_types.h"
#include "core/settings.h"
#include "sl323/ext_db_exec.h"
#include "sl323/ext_db_probe.h"
#include "sl323/row_statements.h"
#include "sl323/writers.h"

namespace {

int FlagOf(const HuxSample& sample)
{
    return sample.flagWord == 1 ? 1 : 0;
}

// Each side of a pumping station or a sluice is a column of its own; the
// sample's data type says which.
StoreResult WriteSideLevel(const TwoSidedTable& table, const HuxSample& sample, const std::string& stationKey,
                           int dataType)
{
    const int flag = FlagOf(sample);
    const ColumnForms& column = table.ColumnOf(dataType);
    const SettingsValues settings = CurrentSettings();
    // The probe asks for the row, not the column: once one side has made the row for 08:00, the
    // other side's level at 08:00 goes in by UPDATE.
    StoreResult result = ExtDBRecordExists(stationKey, sample.time, table.name);
    if (result.done())
        return result.Then(
            ExecExtDBSQL(SideLevelUpdateStatement(settings, column, stationKey, sample.time, sample.value, flag)));
    // A probe that missed ends here too, and the INSERT is still sent.
    return result.Then(
        ExecExtDBSQL(SideLevelInsertStatement(settings, column, stationKey, sample.time, sample.value, flag)));
}

}  // namespace

StoreResult WritePumpLevel(const HuxSample& sample, const std::string& stationKey, int dataType)
{
    return WriteSideLevel(kPumpTable, sample, stationKey, dataType);
}

StoreResult WriteSluiceLevel(const HuxSample& sample, const std::string& stationKey, int dataType)
{
    return WriteSideLevel(kSluiceTable, sample, stationKey, dataType);
}
