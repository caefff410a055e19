/*
 * Formats a SELECT for a station or for its row at one time, runs it on the external connection
 * and reduces the answer to a StoreResult. Both questions build their text first and then share
 * one helper that takes the external database lock.
 */
#include "sl323/ext_db_probe.h"

#include "base/mutex.h"
#include "core/plugin_state.h"
#include "core/settings.h"
#include "core/sql_text.h"
#include "odbc/literal.h"
#include "sl323/ext_db_exec.h"

namespace {

constexpr StatementForm kStationProbe{
    "SELECT STCD FROM %s.ST_STBPRP_B WHERE STCD='%s'",
    "SELECT STCD FROM ST_STBPRP_B WHERE STCD='%s'",
};
constexpr StatementForm kRowProbe{
    "SELECT STCD,TM FROM %s.%s WHERE STCD='%s' AND TM={ts '%s'}",
    "SELECT STCD,TM FROM %s WHERE STCD='%s' AND TM={ts '%s'}",
};
// With database type 2 the precipitation table holds a five-minute and an
// hourly row at each full hour; a writer of five-minute rows looks only at
// its own.
constexpr StatementForm kFiveMinuteRainRowProbe{
    "SELECT STCD,TM,INTV FROM %s.%s WHERE STCD='%s' AND TM={ts '%s'} AND INTV=0.05",
    "SELECT STCD,TM,INTV FROM %s WHERE STCD='%s' AND TM={ts '%s'} AND INTV=0.05",
};

StoreResult Probe(const std::string& text)
{
    // The execution below is a temporary, destroyed at the end of the return expression, so its
    // statement goes back before this lock does, as ExecuteOnExtDB requires.
    LockGuard lock(ExtDBLock());
    return ExecuteOnExtDB(text).FindRow();
}

}  // namespace

StoreResult ExtDBStationExists(const std::string& stationCode)
{
    const std::string text = FormatForOwner(OwnerPrefix(), kStationProbe, odbc::SqlLiteralBody(stationCode).c_str());
    return Probe(text);
}

StoreResult ExtDBRecordExists(const std::string& stationCode, const CDateTime& time, const std::string& tableName)
{
    const SettingsValues settings = CurrentSettings();
    // Without INTV=0.05 an hourly row at 08:00 would answer yes, and the five-minute writer's
    // UPDATE, restricted to its own row, would match nothing.
    const bool fiveMinuteRows = tableName == table::kRainfall && HasHourlyRainfall(settings.databaseType());
    const std::string text =
        FormatForOwner(settings.preName, fiveMinuteRows ? kFiveMinuteRainRowProbe : kRowProbe, tableName.c_str(),
                       odbc::SqlLiteralBody(stationCode).c_str(), TimeText(time).c_str());
    return Probe(text);
}
