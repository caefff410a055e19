/*
 * Turns a station's accumulated rain readings of one window into amounts by subtracting
 * neighbours, and writes them to the external rainfall table. ExportRain reads the window, finds
 * the base and calls WriteRainRows, which hands over to WriteRainSlots when the database type has
 * hourly rainfall. The hourly figures are computed after that, since they build on the rows just
 * written. The row and slot writers use the first reading unasked, so they need a non-empty list
 * in time order; ExportRain returns early when there is none.
 */
#include "reexport/rain_export.h"

#include "localcache/cached_readings.h"
#include "localcache/save_his_data.h"
#include "sl323/ext_db.h"
#include "sl323/hourly_rainfall.h"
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
// window before ended with.
std::optional<RainReading> BaseBefore(const ExportScope& scope, const std::vector<RainReading>& readings)
{
    // In a continuing window that starts at 08:00 with a reading at 08:00, no base is returned, so
    // that reading gets no second row and only serves as the base of the next.
    if (!scope.day.startsRun && readings.front().time == scope.day.start) return std::nullopt;
    const std::optional<CachedRow> earlier = GetPreviousRainReading(scope.station, scope.day.start);
    if (!earlier) return std::nullopt;
    return RainReading{earlier->time, *earlier->first};
}

bool WroteRowAtStart(const ExportScope& scope, const std::optional<RainReading>& base,
                     const std::vector<RainReading>& readings)
{
    return FirstReadingGetsRow(scope, base, readings) && readings.front().time == scope.day.start;
}

bool OnFullHour(const CDateTime& time)
{
    return time.GetMinute() == 0 && time.GetSecond() == 0;
}

}  // namespace

void ExportRain(const ExportScope& scope)
{
    const std::vector<RainReading> readings =
        ReadingsOf(ReadCachedRows(scope.station, kReadRainRows, scope.day.start, scope.day.end));
    if (readings.empty()) return;
    const std::optional<RainReading> base = BaseBefore(scope, readings);
    WriteRainRows(scope, base, readings);
    if (!HasHourlyRainfall(scope.settings.databaseType()) || scope.GivenUp()) return;
    // The hour that ends at the start holds a row written at the start.
    if (WroteRowAtStart(scope, base, readings) && OnFullHour(scope.day.start))
        ComputeStationHourlyRainfall(scope.Code(), scope.day.start);
    // The steps begin one hour after the start, so a window from 08:00 computes 09:00 first; the
    // hour ending at 08:00 is covered only by the call above.
    RecomputeHourlyRain(scope);
}

void WriteRainRows(const ExportScope& scope, const std::optional<RainReading>& base,
                   const std::vector<RainReading>& readings)
{
    if (HasHourlyRainfall(scope.settings.databaseType())) {
        WriteRainSlots(scope, base, readings);
        return;
    }
    const bool firstGetsRow = FirstReadingGetsRow(scope, base, readings);
    // With a base of 10.0 and readings 12.5 and 13.0 the rows are 2.5 and 0.5; without a base the
    // loop starts at the second reading and writes 0.5 alone.
    RainReading previous = firstGetsRow ? *base : readings.front();
    for (size_t i = firstGetsRow ? 0 : 1; i < readings.size(); ++i) {
        if (scope.GivenUp()) return;
        const RainReading& reading = readings[i];
        const float amount = reading.value - previous.value;
        const CDateTimeSpan gap = reading.time - previous.time;
        previous = reading;
        if (reading.value >= 0.0f) WriteRainRow(scope, reading.time, amount, RainIntervalText(gap));
    }
}

void WriteRainSlots(const ExportScope& scope, const std::optional<RainReading>& base,
                    const std::vector<RainReading>& readings)
{
    float current = readings.front().value;
    // Starts at the first reading's value, so that the first slot does not count again the rain
    // over the base written below.
    float slotBase = current;
    CDateTime slot = readings.front().time;
    const CDateTime last = readings.back().time;
    if (FirstReadingGetsRow(scope, base, readings))
        WriteRainRow(scope, slot, current - base->value, kFiveMinuteInterval);
    size_t cursor = 1;
    while (slot < last && !scope.GivenUp()) {
        // With readings 10.0 at 08:00, 10.5 at 08:03 and 11.5 at 08:12, the slots 08:05, 08:10 and
        // 08:15 get 0.5, 0 and 1.0: a slot without a new reading still gets a row.
        slot += kSlotLength;
        for (; cursor < readings.size() && readings[cursor].time <= slot - kSlotTolerance; ++cursor)
            current = readings[cursor].value;
        if (cursor < readings.size() && readings[cursor].time < slot + kSlotTolerance)
            current = readings[cursor++].value;
        WriteRainRow(scope, slot, current - slotBase, kFiveMinuteInterval);
        slotBase = current;
    }
}

void WriteRainRow(const ExportScope& scope, const CDateTime& time, float amount, const std::string& interval)
{
    const float drp = amount < 0.0f ? 0.0f : amount;
    // The lookup comes first so that exporting a window again updates its rows rather than
    // inserting them twice.
    if (ExtDBRecordExists(scope.Code(), time, table::kRainfall))
        ExecExtDBSQL(RainfallUpdateStatement(scope.settings, scope.Code(), time, drp, interval));
    else
        ExecExtDBSQL(RainfallInsertStatement(scope.settings, scope.Code(), time, drp, interval));
}

void RecomputeHourlyRain(const ExportScope& scope)
{
    for (CDateTime step = scope.day.start; step < scope.day.end && !scope.GivenUp();) {
        step += kHourStep;
        ComputeStationHourlyRainfall(scope.Code(), step);
    }
}
