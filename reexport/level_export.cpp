#include "reexport/level_export.h"

#include <optional>

#include "localcache/cached_readings.h"
#include "localcache/save_his_data.h"
#include "sl323/ext_db_exec.h"
#include "sl323/ext_db_probe.h"
#include "sl323/row_statements.h"
#include "sl323/water_trend.h"

namespace {

StoreResult WriteLevelRow(const ExportScope& scope, const LevelTable& table, const CDateTime& time, float level,
                          int trend)
{
    StoreResult result = ExtDBRecordExists(scope.Code(), time, table.name);
    if (result.done())
        return result.Then(
            ExecExtDBSQL(LevelUpdateStatement(scope.settings, table, scope.Code(), time, level, trend, kExportFlag)));
    return result.Then(
        ExecExtDBSQL(LevelInsertStatement(scope.settings, table, scope.Code(), time, level, trend, kExportFlag)));
}

// The trend of each level against the one before it, the first against the
// latest cached before the window. Without any earlier level the first is
// steady, as the real-time writer has it for a sensor's first reading (not
// rising from an invented 0 m). A null level is no reading: it is neither
// written nor compared with.
StoreResult ExportLevels(const ExportScope& scope, const LevelTable& table, const char* readForm)
{
    const StoreRead<float> earlier = GetPreviousLevel(scope.station, table.name, scope.day.start);
    std::optional<float> previous;
    if (earlier.result.done()) previous = earlier.value;
    StoreResult result = earlier.result.missed() ? earlier.result : StoreResult::Done();
    const StoreRead<std::vector<CachedRow>> rows =
        ReadCachedRows(scope.station, readForm, scope.day.start, scope.day.end);
    result.Then(rows.result);
    for (const CachedRow& row : rows.value) {
        if (scope.GivenUp()) return result;
        if (!row.first) continue;
        const int trend = previous ? WaterTrendOf(*row.first, *previous) : kTrendSteady;
        previous = row.first;
        result.Then(WriteLevelRow(scope, table, row.time, *row.first, trend));
    }
    return result;
}

StoreResult WriteFactVRow(const ExportScope& scope, const CDateTime& time, float value)
{
    StoreResult result = ExtDBRecordExists(scope.Code(), time, table::kFactV);
    if (result.done())
        return result.Then(ExecExtDBSQL(FactVUpdateStatement(scope.settings, scope.Code(), time, value)));
    return result.Then(ExecExtDBSQL(FactVInsertStatement(scope.settings, scope.Code(), time, value)));
}

}  // namespace

StoreResult ExportRiver(const ExportScope& scope)
{
    return ExportLevels(scope, kRiverTable, kReadRiverRows);
}

StoreResult ExportReservoir(const ExportScope& scope)
{
    return ExportLevels(scope, kReservoirTable, kReadReservoirRows);
}

StoreResult ExportV(const ExportScope& scope)
{
    const StoreRead<std::vector<CachedRow>> rows =
        ReadCachedRows(scope.station, kReadFactVRows, scope.day.start, scope.day.end);
    StoreResult result = rows.result;
    for (const CachedRow& row : rows.value) {
        if (scope.GivenUp()) return result;
        if (row.first) result.Then(WriteFactVRow(scope, row.time, *row.first));
    }
    return result;
}
