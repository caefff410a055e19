#include "localcache/save_his_data.h"

#include <sys/stat.h>
#include <utility>

#include "core/plugin_state.h"
#include "core/settings.h"
#include "host/huxbase.h"
#include "localcache/cache_failures.h"
#include "localcache/local_data_source.h"
#include "localcache/local_database_file.h"
#include "localcache/station_connections.h"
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
    CloseLocalDB();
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
    // Any entry counts, a folder of that name too.
    struct stat info {};
    return stat(DatabaseFilePath().c_str(), &info) == 0;
}

bool CSaveHisData::CreateLocalDB()
{
    const std::string path = DatabaseFilePath();
    if (!LocalDBExists() && !MakeLocalDatabaseFile(path)) {
        NoteStationCacheUnusable(*this, kCacheFileNotMade, LastHostConnectFailure());
        return false;
    }
    RegisterLocalDataSource(DataSourceName(), path);
    return true;
}

// The connect names the driver and the file, not the data source: the
// driver manager reads nothing of odbc.ini for it, so that its cost does
// not grow with the number of stations registered there.
bool CSaveHisData::OpenLocalDB()
{
    const odbc::AccessLock lock;
    CloseLocalDB();
    CreateLocalDB();
    const std::string path = DatabaseFilePath();
    if (!CarriablePath(path)) return false;
    TheStationConnections().MakeRoomFor(*this);
    KeepLocalDatabasePrivate(path);
    if (!OpenThroughHost(m_connection, StationConnectionString(AccessDriverName(), path), "", LocalDbPassword()))
        return false;
    TheStationConnections().Opened(*this);
    return true;
}

void CSaveHisData::CloseLocalDB()
{
    const odbc::AccessLock lock;
    m_connection.Close();
    TheStationConnections().Closed(*this);
}

CSaveHisData::ConnectionLease CSaveHisData::LeaseConnection(ConnectionLease::Use use)
{
    return ConnectionLease(*this, use);
}

CSaveHisData::LocalStatement CSaveHisData::GetStatement()
{
    return LocalStatement(*this);
}

odbc::Statement CSaveHisData::BorrowStatement()
{
    if (!m_connection.connected() && !OpenLocalDB()) {
        NoteStationCacheUnusable(*this, {}, LastHostConnectFailure());
        return {};
    }
    odbc::Statement statement = m_connection.Borrow();
    if (!statement) CloseLocalDB();
    return statement;
}

odbc::Status CSaveHisData::Run(odbc::Statement& statement, const std::string& text, const char* errorPrefix)
{
    const odbc::Status status = statement.Execute(text);
    if (status.notError()) return status;
    WriteErrorInfo(errorPrefix + text);
    WriteSQLErrorInfo(m_connection.handle(), statement.handle());
    NoteFailedStationCacheStatement(*this, status);
    CloseLocalDB();
    return status;
}

CSaveHisData::ConnectionLease::ConnectionLease(CSaveHisData& station, Use use) : m_station(&station)
{
    const odbc::AccessLock lock;
    m_closeWhenIdle = use == Use::visit && !station.Connected();
    TheStationConnections().BeginLease(station);
}

CSaveHisData::ConnectionLease::~ConnectionLease()
{
    End();
}

CSaveHisData::ConnectionLease::ConnectionLease(ConnectionLease&& other) noexcept
    : m_station(std::exchange(other.m_station, nullptr)), m_closeWhenIdle(other.m_closeWhenIdle)
{}

CSaveHisData::ConnectionLease& CSaveHisData::ConnectionLease::operator=(ConnectionLease&& other) noexcept
{
    if (this != &other) {
        End();
        m_station = std::exchange(other.m_station, nullptr);
        m_closeWhenIdle = other.m_closeWhenIdle;
    }
    return *this;
}

void CSaveHisData::ConnectionLease::End()
{
    if (!m_station) return;
    TheStationConnections().EndLease(*m_station, m_closeWhenIdle ? StationConnections::Release::closeWhenIdle
                                                                 : StationConnections::Release::keepOpen);
    m_station = nullptr;
}
