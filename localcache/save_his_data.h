// One station's local database: the file SLData/SL_<key>.MDB under the
// working directory, its ODBC system data source (station_key_encoding.h),
// and the connection, which the pool of station connections holds and
// lends (station_connections.h). Every call that reaches the database gives
// its result: done, no such row (a probe), unreachable or failed.
#pragma once

#include <sql.h>

#include <string>

#include "core/store_result.h"
#include "host/datetime.h"
#include "host/sample_batch.h"
#include "localcache/station_connections.h"
#include "odbc/access_lock.h"
#include "odbc/statement.h"
#include "odbc/status.h"

class CSaveHisData {
public:
    using ConnectionLease = StationConnections::Lease;

    CSaveHisData();
    virtual ~CSaveHisData();
    CSaveHisData(const CSaveHisData&) = delete;
    CSaveHisData& operator=(const CSaveHisData&) = delete;

    void SetStationCode(const std::string& code) { m_stationCode = code; }
    const std::string& StationCode() const { return m_stationCode; }

    // Names derived from the station code (through the key encoding).
    std::string DatabaseFilePath() const;
    std::string DataSourceName() const;

    // The station's connection for a scope (station_connections.h). Each
    // thread leases one station at a time.
    ConnectionLease LeaseConnection(ConnectionLease::Use use = ConnectionLease::Use::keep);

    // A statement on the station's connection for one scope, with a lease of
    // the connection from before the statement is borrowed until after it is
    // given back, connecting first when unconnected. Empty (false) when the
    // station cannot be reached. Taken and used while the caller holds the
    // global Access lock.
    class LocalStatement;
    LocalStatement GetStatement() REQUIRES(odbc::g_accessMutex);

    bool LocalDBExists() const;
    // Makes the file and registers its data source when the file is
    // missing: done, or failed (logged once per outage of the caches).
    StoreResult CreateLocalDB();
    // Connects, closing first: done or unreachable.
    StoreResult OpenLocalDB();
    // Asks the pool to close the station's connection.
    void CloseLocalDB();
    SQLHDBC Connection() const;
    bool Connected() const { return Connection() != nullptr; }
    // Whether a statement can be had now: done or unreachable.
    StoreResult Reachable();

    // Local cache writers: every cacheable sample of the batch; the first
    // statement that missed, else done.
    StoreResult SaveSamples(const HuxSampleBatch& batch);
    StoreResult RecordExists(const CDateTime& time, const std::string& table);
    StoreResult ExecuteSQL(const std::string& text);

    // Purge of rows older than the cut-off: the first statement that
    // missed, else done.
    StoreResult DeleteOldData();

private:
    // Connects the lease's connection, closing it first.
    StoreResult Open(const ConnectionLease& lease) REQUIRES(odbc::g_accessMutex);
    // The kept statement of the lease's connection, connecting first; empty
    // when the station cannot be reached.
    odbc::Statement BorrowStatement(const ConnectionLease& lease) REQUIRES(odbc::g_accessMutex);
    // Executes the text on the statement. A failure is logged as the prefix
    // and the text, then the statement's diagnostics; one that ended the
    // connection's work (core/lost_connection.h) has the pool close it, so
    // that the station's next statement reconnects.
    odbc::Status Run(LocalStatement& statement, const std::string& text, const char* errorPrefix)
        REQUIRES(odbc::g_accessMutex);

    std::string m_stationCode;
};

namespace localcache_detail {

// The lease that a LocalStatement holds around its statement: taken before
// it and given up after it (base classes go in the reverse order of their
// making).
struct LeaseHolder {
    explicit LeaseHolder(CSaveHisData& station) : lease(station.LeaseConnection()) {}
    CSaveHisData::ConnectionLease lease;
};

}  // namespace localcache_detail

class CSaveHisData::LocalStatement : private localcache_detail::LeaseHolder, public odbc::Statement {
public:
    LocalStatement(const LocalStatement&) = delete;
    LocalStatement& operator=(const LocalStatement&) = delete;

private:
    friend class CSaveHisData;
    explicit LocalStatement(CSaveHisData& station) REQUIRES(odbc::g_accessMutex)
        : LeaseHolder(station), odbc::Statement(station.BorrowStatement(lease))
    {}
};
