/*
 * Writes one reading as a row, by UPDATE when the probe finds it and by INSERT otherwise.
 */
#include "core/domain_types.h"
#include "core/settings.h"
#include "sl323/ext_db_exec.h"
#include "sl323/ext_db_probe.h"
#include "sl323/row_statements.h"
#include "sl323/writers.h"

StoreResult WriteFactV(const HuxSample& sample, const std::string& stationKey)
{
    StoreResult result = ExtDBRecordExists(stationKey, sample.time, table::kFactV);
    if (result.done())
        return result.Then(
            ExecExtDBSQL(FactVUpdateStatement(CurrentSettings(), stationKey, sample.time, sample.value)));
    // The argument runs before Then does, so the INSERT is sent even when the probe missed.
    return result.Then(ExecExtDBSQL(FactVInsertStatement(CurrentSettings(), stationKey, sample.time, sample.value)));
}
