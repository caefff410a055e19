/*
 * Stores a FACTV sample by probing for a row of its station and time, then updating or inserting.
 */
#include "core/domain_types.h"
#include "core/settings.h"
#include "sl323/ext_db.h"
#include "sl323/row_statements.h"
#include "sl323/writers.h"

namespace {

void UpdateFactV(const HuxSample& sample, const std::string& stationKey)
{
    ExecExtDBSQL(FactVUpdateStatement(CurrentSettings(), stationKey, sample.time, sample.value));
}

void InsertFactV(const HuxSample& sample, const std::string& stationKey)
{
    ExecExtDBSQL(FactVInsertStatement(CurrentSettings(), stationKey, sample.time, sample.value));
}

}  // namespace

void WriteFactV(const HuxSample& sample, const std::string& stationKey)
{
    // The probe also gives false when it could not run; the insert is then tried all the same.
    if (ExtDBRecordExists(stationKey, sample.time, table::kFactV))
        UpdateFactV(sample, stationKey);
    else
        InsertFactV(sample, stationKey);
}
