#include "reexport/level_export.h"

#include <optional>

#include "localcache/cached_readings.h"
#include "localcache/save_his_data.h"
#include "sl323/ext_db.h"
#include "sl323/row_statements.h"
#include "sl323/writers.h"

namespace {

void WriteLevelRow(const ExportScope& scope, const LevelTable& table, const CDateTime& time, float level, int trend)
{
    if (ExtDBRecordExists(scope.Code(), time, table.name))
        ExecExtDBSQL(LevelUpdateStatement(scope.settings, table, scope.Code(), time, level, trend, kExportFlag));
    else
        ExecExtDBSQL(LevelInsertStatement(scope.settings, table, scope.Code(), time, level, trend, kExportFlag));
}

// The trend of each level against the one before it, the first against the
// latest cached before the window. Without any earlier level the first is
// steady, as the real-time writer has it for a sensor's first reading (not
// rising from an invented 0 m). A null level is no reading: it is neither
// written nor compared with.
void ExportLevels(const ExportScope& scope, const LevelTable& table, const char* readForm)
{
    std::optional<float> previous;
    float earlier = 0.0f;
    if (GetPreviousLevel(scope.station, table.name, scope.day.start, earlier)) previous = earlier;
    for (const CachedRow& row : ReadCachedRows(scope.station, readForm, scope.day.start, scope.day.end)) {
        if (scope.GivenUp()) return;
        if (!row.first) continue;
        const int trend = previous ? WaterTrendOf(*row.first, *previous) : kTrendSteady;
        previous = row.first;
        WriteLevelRow(scope, table, row.time, *row.first, trend);
    }
}

void WriteFactVRow(const ExportScope& scope, const CDateTime& time, float value)
{
    if (ExtDBRecordExists(scope.Code(), time, table::kFactV))
        ExecExtDBSQL(FactVUpdateStatement(scope.settings, scope.Code(), time, value));
    else
        ExecExtDBSQL(FactVInsertStatement(scope.settings, scope.Code(), time, value));
}

}  // namespace

void ExportRiver(const ExportScope& scope)
{
    ExportLevels(scope, kRiverTable, kReadRiverRows);
}

void ExportReservoir(const ExportScope& scope)
{
    ExportLevels(scope, kReservoirTable, kReadReservoirRows);
}

void ExportV(const ExportScope& scope)
{
    for (const CachedRow& row : ReadCachedRows(scope.station, kReadFactVRows, scope.day.start, scope.day.end)) {
        if (scope.GivenUp()) return;
        if (row.first) WriteFactVRow(scope, row.time, *row.first);
    }
}
