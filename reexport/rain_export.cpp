#include "reexport/rain_export.h"

#include "localcache/cached_readings.h"
#include "localcache/save_his_data.h"
#include "sl323/ext_db_exec.h"
#include "sl323/ext_db_probe.h"
#include "sl323/hourly_rainfall.h"
#include "sl323/row_forms.h"
#include "sl323/row_statements.h"

namespace {

const CDateTimeSpan kSlotLength(0, 0, 5, 0);
// A reading within a second of a slot belongs to it.
const CDateTimeSpan kSlotTolerance(0, 0, 0, 1);
const CDateTimeSpan kHourStep(0, 1, 0, 0);

// A null reading is no reading.
std::vector<RainReading> ReadingsOf(const std::vector<CachedRow>& rows)
{
    std::vector<RainReading> readings;
    readings.reserve(rows.size());
    for (const CachedRow& row : rows) {
        if (row.first) readings.push_back({row.time, *row.first});
    }
    return readings;
}

// The first reading's own row: over the base, unless the window before in
// the run wrote it as its last.
bool FirstReadingGetsRow(const ExportScope& scope, const std::optional<RainReading>& base,
                         const std::vector<RainReading>& readings)
{
    return base && (scope.day.startsRun || readings.front().time != scope.day.start);
}

// The base is looked up unless the first reading is the one that the
// window before ended with; none when the cache holds none, or its read
// missed (which the result says).
StoreRead<std::optional<RainReading>> BaseBefore(const ExportScope& scope, const std::vector<RainReading>& readings)
{
    if (!scope.day.startsRun && readings.front().time == scope.day.start) return {};
    const StoreRead<CachedRow> earlier = GetPreviousRainReading(scope.station, scope.day.start);
    if (!earlier.result.done()) return {earlier.result};
    return {earlier.result, RainReading{earlier.value.time, *earlier.value.first}};
}

bool WroteRowAtStart(const ExportScope& scope, const std::optional<RainReading>& base,
                     const std::vector<RainReading>& readings)
{
    return FirstReadingGetsRow(scope, base, readings) && readings.front().time == scope.day.start;
}

// No reading before the window, and the window is the first of its run:
// the first reading is the station's first sample.
bool FirstSampleOfStation(const ExportScope& scope, const StoreRead<std::optional<RainReading>>& base)
{
    return scope.day.firstReadingIsFirstSample && scope.day.startsRun && base.result.noRow();
}

// As the real-time path writes a reading with none before it.
StoreResult WriteFirstSampleRow(const ExportScope& scope, const RainReading& reading)
{
    return WriteRainRow(scope, reading.time, 0.0f, kNoInterval);
}

bool OnFullHour(const CDateTime& time)
{
    return time.GetMinute() == 0 && time.GetSecond() == 0;
}

}  // namespace

StoreResult ExportRain(const ExportScope& scope)
{
    const StoreRead<std::vector<CachedRow>> rows =
        ReadCachedRows(scope.station, kReadRainRows, scope.day.start, scope.day.end);
    StoreResult result = rows.result;
    const std::vector<RainReading> readings = ReadingsOf(rows.value);
    if (readings.empty()) return result;
    const StoreRead<std::optional<RainReading>> base = BaseBefore(scope, readings);
    result.Then(base.result);
    if (FirstSampleOfStation(scope, base)) result.Then(WriteFirstSampleRow(scope, readings.front()));
    result.Then(WriteRainRows(scope, base.value, readings));
    if (!HasHourlyRainfall(scope.settings.databaseType()) || scope.GivenUp()) return result;
    // The hour that ends at the start holds a row written at the start.
    if (WroteRowAtStart(scope, base.value, readings) && OnFullHour(scope.day.start))
        result.Then(ComputeStationHourlyRainfall(scope.Code(), scope.day.start));
    return result.Then(RecomputeHourlyRain(scope));
}

StoreResult WriteRainRows(const ExportScope& scope, const std::optional<RainReading>& base,
                          const std::vector<RainReading>& readings)
{
    if (HasHourlyRainfall(scope.settings.databaseType())) return WriteRainSlots(scope, base, readings);
    StoreResult result;
    const bool firstGetsRow = FirstReadingGetsRow(scope, base, readings);
    RainReading previous = firstGetsRow ? *base : readings.front();
    for (size_t i = firstGetsRow ? 0 : 1; i < readings.size(); ++i) {
        if (scope.GivenUp()) return result;
        const RainReading& reading = readings[i];
        const float amount = reading.value - previous.value;
        const CDateTimeSpan gap = reading.time - previous.time;
        previous = reading;
        if (reading.value >= 0.0f) result.Then(WriteRainRow(scope, reading.time, amount, RainIntervalText(gap)));
    }
    return result;
}

StoreResult WriteRainSlots(const ExportScope& scope, const std::optional<RainReading>& base,
                           const std::vector<RainReading>& readings)
{
    StoreResult result;
    float current = readings.front().value;
    float slotBase = current;
    CDateTime slot = readings.front().time;
    const CDateTime last = readings.back().time;
    if (FirstReadingGetsRow(scope, base, readings))
        result.Then(WriteRainRow(scope, slot, current - base->value, kFiveMinuteInterval));
    size_t cursor = 1;
    while (slot < last && !scope.GivenUp()) {
        slot += kSlotLength;
        for (; cursor < readings.size() && readings[cursor].time <= slot - kSlotTolerance; ++cursor)
            current = readings[cursor].value;
        if (cursor < readings.size() && readings[cursor].time < slot + kSlotTolerance)
            current = readings[cursor++].value;
        result.Then(WriteRainRow(scope, slot, current - slotBase, kFiveMinuteInterval));
        slotBase = current;
    }
    return result;
}

StoreResult WriteRainRow(const ExportScope& scope, const CDateTime& time, float amount, const std::string& interval)
{
    const float drp = amount < 0.0f ? 0.0f : amount;
    StoreResult result = ExtDBRecordExists(scope.Code(), time, table::kRainfall);
    if (result.done())
        return result.Then(ExecExtDBSQL(RainfallUpdateStatement(scope.settings, scope.Code(), time, drp, interval)));
    return result.Then(ExecExtDBSQL(RainfallInsertStatement(scope.settings, scope.Code(), time, drp, interval)));
}

StoreResult RecomputeHourlyRain(const ExportScope& scope)
{
    StoreResult result;
    for (CDateTime step = scope.day.start; step < scope.day.end && !scope.GivenUp();) {
        step += kHourStep;
        result.Then(ComputeStationHourlyRainfall(scope.Code(), step));
    }
    return result;
}
