#include "sl323/hourly_rainfall.h"

#include <cmath>
#include <optional>
#include <string>

#include "base/mutex.h"
#include "core/decimal_text.h"
#include "core/host_rtu_list.h"
#include "core/plugin_state.h"
#include "core/settings.h"
#include "core/sql_text.h"
#include "core/station_keys.h"
#include "odbc/literal.h"
#include "sl323/ext_db_exec.h"
#include "sl323/ext_db_probe.h"

namespace {

constexpr StatementForm kWindowSum{
    "SELECT DRP FROM %s.ST_PPTN_R WHERE STCD='%s' AND INTV=0.05 AND TM>{ts '%s'} AND TM<={ts '%s'} ORDER BY TM ASC",
    "SELECT DRP FROM ST_PPTN_R WHERE STCD='%s' AND INTV=0.05 AND TM>{ts '%s'} AND TM<={ts '%s'} ORDER BY TM ASC",
};
constexpr StatementForm kHourlyProbe{
    "SELECT STCD,TM,INTV FROM %s.ST_PPTN_R WHERE STCD='%s' AND TM={ts '%s'} AND INTV=1.00",
    "SELECT STCD,TM,INTV FROM ST_PPTN_R WHERE STCD='%s' AND TM={ts '%s'} AND INTV=1.00",
};
constexpr StatementForm kHourlyInsert{
    "INSERT INTO %s.ST_PPTN_R (STCD,TM,DRP,INTV,WTH) \t\t\t\t  VALUES ('%s',{ts '%s'},%4.1f,1.00,%d)",
    "INSERT INTO ST_PPTN_R (STCD,TM,DRP,INTV,WTH) \t\t\t\t  VALUES ('%s',{ts '%s'},%4.1f,1.00,%d)",
};
constexpr StatementForm kHourlyUpdate{
    "UPDATE %s.ST_PPTN_R SET DRP=%g, WTH=%d WHERE STCD='%s' AND TM={ts '%s'} AND INTV=1.00",
    "UPDATE ST_PPTN_R SET DRP=%g, WTH=%d WHERE STCD='%s' AND TM={ts '%s'} AND INTV=1.00",
};

// Two amounts near the float limit sum to infinity in single precision; no
// statement may carry "inf" or "nan" as a number.
constexpr const char* kNonFiniteSumLog =
    "SL323: hourly rainfall of station %s at %s is not a finite number (%g); row skipped";

// SL 323-2005 weather codes of the hourly row.
constexpr int kWeatherRain = 7;
constexpr int kWeatherOvercast = 8;
constexpr double kRainThreshold = 0.01;

struct HourWindow {
    CDateTime start;  // excluded
    CDateTime end;    // included; the hourly row's time
};

HourWindow HourWindowOf(const CDateTime& time)
{
    const CDateTime end(time.GetYear(), time.GetMonth(), time.GetDay(), time.GetHour(), 0, 0);
    return {end - CDateTimeSpan(0, 1, 0, 0), end};
}

int WeatherCodeOf(float sum)
{
    return static_cast<double>(sum) > kRainThreshold ? kWeatherRain : kWeatherOvercast;
}

std::string WindowSumStatement(const std::string& key, const HourWindow& window)
{
    return FormatForOwner(OwnerPrefix(), kWindowSum, odbc::SqlLiteralBody(key).c_str(), TimeText(window.start).c_str(),
                          TimeText(window.end).c_str());
}

std::string HourlyProbeStatement(const std::string& key, const CDateTime& hourEnd)
{
    return FormatForOwner(OwnerPrefix(), kHourlyProbe, odbc::SqlLiteralBody(key).c_str(), TimeText(hourEnd).c_str());
}

std::string HourlyInsertStatement(const std::string& key, const CDateTime& hourEnd, float sum)
{
    return FormatForOwner(OwnerPrefix(), kHourlyInsert, odbc::SqlLiteralBody(key).c_str(), TimeText(hourEnd).c_str(),
                          static_cast<double>(sum), WeatherCodeOf(sum));
}

std::string HourlyUpdateStatement(const std::string& key, const CDateTime& hourEnd, float sum)
{
    return FormatForOwner(OwnerPrefix(), kHourlyUpdate, static_cast<double>(sum), WeatherCodeOf(sum),
                          odbc::SqlLiteralBody(key).c_str(), TimeText(hourEnd).c_str());
}

// Sum of the first column over every row of an executed statement, kept in
// single precision; a NULL counts as 0. A fetch that fails ends the rows:
// the sum of those before it is written, and the read counts as failed.
StoreRead<float> SumOfRows(odbc::Statement& statement)
{
    StoreRead<float> sum;
    for (;;) {
        odbc::Status fetched = statement.Fetch();
        if (!fetched.notError()) sum.result = StoreResult::Failed(std::move(fetched));
        if (!fetched.successOrInfo()) return sum;
        sum.value = static_cast<float>(sum.value + DecimalTextNumber(statement.ColumnText(1).value_or(std::string())));
    }
}

// Sum of the window's five-minute rows; none when the database cannot be
// reached, the statement fails (logged) or gives anything but SQL_SUCCESS.
StoreRead<std::optional<float>> WindowSum(const std::string& key, const HourWindow& window)
{
    const std::string text = WindowSumStatement(key, window);
    LockGuard lock(ExtDBLock());
    ExtExecution execution = ExecuteOnExtDB(text);
    if (!execution.result.done() || !execution.result.status().exactlySuccess()) return {execution.result};
    StoreRead<float> sum = SumOfRows(execution.statement);
    return {sum.result, sum.value};
}

}  // namespace

void ComputeHourlyRainfall(const CDateTime& time, const std::function<bool()>& stopRequested,
                           const HourlyRainfallDropped& dropped)
{
    const HostRtuList rtus;
    for (const CRTUDef* rtu : rtus.Rtus()) {
        if (stopRequested && stopRequested()) return;
        // The key its five-minute rows were written under.
        const std::string key = WrittenStationKeyOfRtu(rtu->m_id);
        StoreResult result = ExtDBStationExists(key);
        if (result.done()) result.Then(ComputeStationHourlyRainfall(key, time));
        if (dropped && result.missed()) dropped(key, HourWindowOf(time).start);
    }
}

StoreResult ComputeStationHourlyRainfall(const std::string& stationKey, const CDateTime& time)
{
    const HourWindow window = HourWindowOf(time);
    // Held for the whole station: the sum, the probe and the write. The sum's
    // statement is given back before the probe, which then takes the same
    // kept statement.
    LockGuard lock(ExtDBLock());
    const StoreRead<std::optional<float>> sum = WindowSum(stationKey, window);
    StoreResult result = sum.result;
    if (sum.value) result.Then(SaveHourlyRainfall(stationKey, window.end, *sum.value));
    return result;
}

StoreResult SaveHourlyRainfall(const std::string& stationKey, const CDateTime& hourEnd, float sum)
{
    if (!std::isfinite(sum)) {
        WriteErrorInfo(
            FormatSql(kNonFiniteSumLog, stationKey.c_str(), TimeText(hourEnd).c_str(), static_cast<double>(sum)));
        return StoreResult::Done();
    }
    const std::string probeText = HourlyProbeStatement(stationKey, hourEnd);
    LockGuard lock(ExtDBLock());
    StoreResult found;
    {
        // A probe that fails (logged) writes nothing. One that cannot reach
        // the database, or whose fetch fails, finds no row: its INSERT is
        // tried as every other writer's. The probe's statement is given back
        // before the write.
        ExtExecution probe = ExecuteOnExtDB(probeText);
        if (probe.result.failed()) return probe.result;
        found = probe.FindRow();
    }
    if (found.done()) return found.Then(UpdateHourlyRainfall(stationKey, hourEnd, sum));
    return found.Then(ExecExtDBSQL(HourlyInsertStatement(stationKey, hourEnd, sum)));
}

StoreResult UpdateHourlyRainfall(const std::string& stationKey, const CDateTime& hourEnd, float sum)
{
    return ExecExtDBSQL(HourlyUpdateStatement(stationKey, hourEnd, sum));
}
