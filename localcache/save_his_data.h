// One station's local database: the file SLData/SL_<key>.MDB under the
// working directory, its ODBC system data source (station_key_encoding.h),
// and the connection, which counts against the bound on open station
// connections (station_connections.h).
#pragma once

#include <sql.h>

#include <string>

#include "core/host_connection.h"
#include "host/datetime.h"
#include "host/sample_batch.h"
#include "odbc/access_lock.h"
#include "odbc/connection.h"
#include "odbc/statement.h"
#include "odbc/status.h"

class CSaveHisData {
public:
    CSaveHisData();
    virtual ~CSaveHisData();
    CSaveHisData(const CSaveHisData&) = delete;
    CSaveHisData& operator=(const CSaveHisData&) = delete;

    void SetStationCode(const std::string& code) { m_stationCode = code; }
    const std::string& StationCode() const { return m_stationCode; }

    // Names derived from the station code (through the key encoding).
    std::string DatabaseFilePath() const;
    std::string DataSourceName() const;

    // While a lease is held the station's connection is in use: it is never
    // closed to make room for another station's (it may still close after
    // a failed statement, and the next statement connects again). A lease
    // connects nothing by itself. Each thread leases one station at a time;
    // a lease may be taken again inside another of the same station.
    class ConnectionLease {
    public:
        enum class Use {
            // The connection stays open after the lease, until it is the
            // least recently used one and room is needed.
            keep,
            // For a visit (the purge): a connection that was closed when
            // the lease began is closed again at its end, unless another
            // lease holds it then, so that the visit leaves the connections
            // of the stations in use open.
            visit,
        };

        ConnectionLease() = default;
        ConnectionLease(CSaveHisData& station, Use use);
        ~ConnectionLease();
        ConnectionLease(ConnectionLease&& other) noexcept;
        ConnectionLease& operator=(ConnectionLease&& other) noexcept;

    private:
        void End();

        CSaveHisData* m_station = nullptr;
        bool m_closeWhenIdle = false;
    };

    // A statement on the station's connection for one scope: it holds the
    // global Access lock and a lease of the connection from before the
    // statement is borrowed until after it is given back, connecting first
    // when unconnected. Empty (false) when the station cannot be reached.
    // It is an odbc::Statement; one moved out of it is used only while the
    // caller holds the Access lock itself.
    class LocalStatement;

    ConnectionLease LeaseConnection(ConnectionLease::Use use = ConnectionLease::Use::keep);
    LocalStatement GetStatement();

    bool LocalDBExists() const;
    bool CreateLocalDB();
    bool OpenLocalDB();
    void CloseLocalDB();
    SQLHDBC Connection() const { return m_connection.handle(); }
    bool Connected() const { return m_connection.connected(); }

    // Local cache writers.
    void SaveSamples(const HuxSampleBatch& batch);
    bool RecordExists(const CDateTime& time, const std::string& table);
    bool ExecuteSQL(const std::string& text);

    // Purge of rows older than the cut-off.
    void DeleteOldData();

private:
    // The kept statement of the connection, connecting first; empty when
    // the station cannot be reached. Access lock and lease held.
    odbc::Statement BorrowStatement();
    // Executes the text on the statement (Access lock held). A failure is
    // logged as the prefix and the text, then the statement's diagnostics,
    // and disconnects the station, so that its next statement reconnects.
    odbc::Status Run(odbc::Statement& statement, const std::string& text, const char* errorPrefix);

    std::string m_stationCode;
    odbc::Connection m_connection{kHostHandles};
};

namespace localcache_detail {

// What a LocalStatement holds around its statement, taken before it and
// given up after it (base classes go in the reverse order of their making).
struct StatementScope {
    explicit StatementScope(CSaveHisData& station) : lease(station, CSaveHisData::ConnectionLease::Use::keep) {}
    odbc::AccessLock access;
    CSaveHisData::ConnectionLease lease;
};

}  // namespace localcache_detail

class CSaveHisData::LocalStatement : private localcache_detail::StatementScope, public odbc::Statement {
public:
    LocalStatement(const LocalStatement&) = delete;
    LocalStatement& operator=(const LocalStatement&) = delete;

private:
    friend class CSaveHisData;
    explicit LocalStatement(CSaveHisData& station) : StatementScope(station), odbc::Statement(station.BorrowStatement())
    {}
};
