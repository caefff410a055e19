/*
 * Finds a station's cache file from its code, makes the file when it is absent, and runs
 * statements on a connection that the pool owns. A statement starts in GetStatement, whose lease
 * leads to BorrowStatement; that connects through Open when needed, and Run then executes the text
 * and has the pool close a connection that the error ended. The object itself holds nothing but
 * the station code: connection state sits in the pool under the object's address. The Access lock
 * must be held from before the lease until after it ends.
 */
#include "localcache/save_his_data.h"

#include <utility>

#include "core/host_connection.h"
#include "core/lost_connection.h"
#include "core/plugin_state.h"
#include "core/repeated_failures.h"
#include "core/settings.h"
#include "host/huxbase.h"
#include "localcache/cache_failures.h"
#include "localcache/local_data_source.h"
#include "localcache/local_database_file.h"
#include "localcache/station_key_encoding.h"

namespace {

constexpr const char* kDatabaseFileExtension = ".MDB";

}  // namespace

CSaveHisData::CSaveHisData()
{
    TheStationConnections();
}

CSaveHisData::~CSaveHisData()
{
    // The pool's key is this object's address, so an entry left behind could be taken for that of
    // a later object at the same address.
    TheStationConnections().Forget(*this);
}

std::string CSaveHisData::DatabaseFilePath() const
{
    return WorkingDirectory() + "/" + kLocalDataFolder + "/" + StationDatabaseName(m_stationCode) +
           kDatabaseFileExtension;
}

std::string CSaveHisData::DataSourceName() const
{
    return StationDataSourceName(m_stationCode);
}

bool CSaveHisData::LocalDBExists() const
{
    return LocalDatabaseFileExists(DatabaseFilePath());
}

StoreResult CSaveHisData::CreateLocalDB()
{
    const std::string path = DatabaseFilePath();
    if (!LocalDBExists()) {
        const StoreResult made = MakeLocalDatabaseFile(path);
        if (made.missed()) {
            NoteStationCacheUnusable(*this, kCacheFileNotMade, made.status());
            return made;
        }
    }
    // Reached for a file that was already there too, so each call registers the data source again.
    RegisterLocalDataSource(DataSourceName(), path);
    return StoreResult::Done();
}

StoreResult CSaveHisData::OpenLocalDB()
{
    // Declared before the lease so that it is released after it: ending a lease can close
    // connections. LeaseFor takes the same lock again on this thread, so the lock has to allow
    // nesting.
    const odbc::AccessLock lock;
    const ConnectionLease lease = LeaseConnection();
    return Open(lease);
}

// The connect names the driver and the file, not the data source: the
// driver manager reads nothing of odbc.ini for it, so that its cost does
// not grow with the number of stations registered there. A file that could
// not be made fails the connect, which says why.
StoreResult CSaveHisData::Open(const ConnectionLease& lease)
{
    // The lease's count keeps the pool entry alive through this close, so lease.connection() still
    // refers to a valid object below.
    TheStationConnections().Close(lease);
    CreateLocalDB();
    const std::string path = DatabaseFilePath();
    // Checked before room is made, so that a path that cannot be used costs no other station its
    // connection.
    if (!CarriablePath(path)) return StoreResult::Unreachable();
    TheStationConnections().MakeRoomFor(lease);
    KeepLocalDatabasePrivate(path);
    const StoreResult connected =
        OpenThroughHost(lease.connection(), StationConnectionString(AccessDriverName(), path), "", LocalDbPassword());
    // A failed connect stays off the recency list and does not count as open; the entry goes when
    // its last lease ends.
    if (connected.answered()) TheStationConnections().Opened(lease);
    return connected;
}

void CSaveHisData::CloseLocalDB()
{
    TheStationConnections().Close(*this);
}

SQLHDBC CSaveHisData::Connection() const
{
    return TheStationConnections().HandleOf(*this);
}

CSaveHisData::ConnectionLease CSaveHisData::LeaseConnection(ConnectionLease::Use use)
{
    return TheStationConnections().LeaseFor(*this, use);
}

CSaveHisData::LocalStatement CSaveHisData::GetStatement()
{
    return LocalStatement(*this);
}

StoreResult CSaveHisData::Reachable()
{
    // GetStatement needs the lock held. The question is not passive: it may make the file and
    // connect.
    const odbc::AccessLock lock;
    const LocalStatement statement = GetStatement();
    return statement ? StoreResult::Done() : StoreResult::Unreachable();
}

odbc::Statement CSaveHisData::BorrowStatement(const ConnectionLease& lease)
{
    if (!lease.connection().connected()) {
        const StoreResult opened = Open(lease);
        if (opened.missed()) {
            NoteStationCacheUnusable(*this, {}, opened.status());
            return {};
        }
    }
    // After the connect and before the statement, so that a joined station's first statement falls
    // inside the transaction, also after a reconnect.
    TheStationConnections().BeginWhenJoined(lease);
    odbc::Statement statement = lease.connection().Borrow();
    // A connection that yields no statement is closed, so that the next call connects afresh.
    if (!statement) TheStationConnections().Close(lease);
    return statement;
}

// A failure that repeats (a full disk) is logged in full its first time
// only, then counted (core/repeated_failures.h).
odbc::Status CSaveHisData::Run(LocalStatement& statement, const std::string& text, const char* errorPrefix)
{
    odbc::Status status = statement.Execute(text);
    RepeatedFailures& failures = CacheRepeatedFailures();
    if (status.notError()) {
        failures.Worked(text, m_stationCode);
        return status;
    }
    if (failures.Failed(text, m_stationCode, status)) {
        WriteErrorInfo(errorPrefix + text);
        WriteSQLErrorInfo(statement.lease.connection().handle(), statement.handle());
    }
    NoteFailedStationCacheStatement(*this, status);
    // Comes last because the diagnostics and the engine are read through the connection's handle,
    // which the close ends.
    if (EndsTheConnection(status, EngineOf(statement.lease.connection().handle())))
        TheStationConnections().Close(statement.lease);
    return status;
}
