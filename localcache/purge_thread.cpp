#include "localcache/purge_thread.h"

#include "core/domain_types.h"
#include "core/settings.h"
#include "core/sql_text.h"
#include "localcache/save_his_data.h"
#include "localcache/station_connections.h"
#include "localcache/station_databases.h"
#include "odbc/access_lock.h"

namespace {

constexpr const char* kPurgeRainfall = "DELETE FROM ST_PPTN_R WHERE TM < {ts '%s'}";
constexpr const char* kPurgeRiver = "DELETE FROM ST_RIVER_R WHERE TM < {ts '%s'}";
constexpr const char* kPurgeReservoir = "DELETE FROM ST_RSVR_R WHERE TM < {ts '%s'}";
constexpr const char* kPurgePump = "DELETE FROM ST_PUMP_R WHERE TM < {ts '%s'}";
constexpr const char* kPurgeSluice = "DELETE FROM ST_WAS_R WHERE TM < {ts '%s'}";
constexpr const char* kPurgeFactV = "DELETE FROM ST_V_R WHERE TM < {ts '%s'}";

constexpr const char* kAlwaysPurged[] = {kPurgeRainfall, kPurgeRiver, kPurgeReservoir, kPurgePump, kPurgeSluice};

// A span of days, not a calendar year: across a 29 February the cut-off
// falls one calendar day later.
const CDateTimeSpan kKeptSpan(365, 0, 0, 0);

}  // namespace

CDateTime PurgeCutOff(const CDateTime& now)
{
    const CDateTime today(now.GetYear(), now.GetMonth(), now.GetDay(), 0, 0, 0);
    return today - kKeptSpan;
}

// One station under one hold of the Access lock: the other threads wait for
// at most one station's statements, never for the pass. The purge visits
// every station, so it leaves a connection as it found it and does not
// push the stations in use out of the bound.
StoreResult CSaveHisData::DeleteOldData()
{
    const std::string cutOff = TimeText(PurgeCutOff(CDateTime::GetCurrentTime()));
    const odbc::AccessLock lock;
    const ConnectionLease lease = LeaseConnection(ConnectionLease::Use::visit);
    StoreResult result;
    for (const char* form : kAlwaysPurged) result.Then(ExecuteSQL(FormatSql(form, cutOff.c_str())));
    if (HasFactVTable(CurrentDatabaseType())) result.Then(ExecuteSQL(FormatSql(kPurgeFactV, cutOff.c_str())));
    return result;
}

void PurgeStations(const std::function<bool()>& stopRequested)
{
    VisitStationDatabases([&stopRequested](const std::string&, CSaveHisData& database) {
        database.DeleteOldData();
        odbc::GiveWayToAccessWaiters();
        return !stopRequested();
    });
}

int CDeleteMyDeadData::Run()
{
    // A wait that fails (rather than timing out) ends the thread too, so that
    // it never spins.
    while (m_stopEvent.Wait(kPurgeWaitMs) == WaitResult::timeout) PurgeWhenDayChanged();
    return 0;
}

void CDeleteMyDeadData::PurgeWhenDayChanged()
{
    const int today = CDateTime::GetCurrentTime().GetDay();
    if (today == m_lastPurgeDay) return;
    m_lastPurgeDay = today;
    ++m_passCount;
    // A station's purge that has begun runs to its end; the stop is seen
    // between stations.
    PurgeStations([this] { return StopRequested(); });
}

bool CDeleteMyDeadData::StopRequested()
{
    return m_stopEvent.Wait(0) != WaitResult::timeout;
}
