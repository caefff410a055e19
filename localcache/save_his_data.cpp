#include "localcache/save_his_data.h"

#include <sys/stat.h>

#include "core/plugin_state.h"
#include "core/settings.h"
#include "host/huxbase.h"
#include "localcache/cache_failures.h"
#include "localcache/local_data_source.h"
#include "localcache/local_database_file.h"
#include "localcache/station_key_encoding.h"

namespace {

constexpr const char* kDatabaseFileExtension = ".MDB";

}  // namespace

CSaveHisData::~CSaveHisData()
{
    CloseLocalDB();
}

std::string CSaveHisData::DatabaseFilePath() const
{
    return WorkingDirectory() + "/" + kLocalDataFolder + "/" + StationDatabaseName(m_stationCode) +
           kDatabaseFileExtension;
}

std::string CSaveHisData::DataSourceName() const
{
    return StationDatabaseName(m_stationCode);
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

bool CSaveHisData::OpenLocalDB()
{
    CloseLocalDB();
    CreateLocalDB();
    return OpenThroughHost(m_connection, DataSourceName(), "", LocalDbPassword());
}

void CSaveHisData::CloseLocalDB()
{
    m_connection.Close();
}

odbc::Statement CSaveHisData::GetStatement()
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
    if (status.ok()) return status;
    WriteErrorInfo(errorPrefix + text);
    WriteSQLErrorInfo(m_connection.handle(), statement.handle());
    NoteFailedStationCacheStatement(*this, status);
    CloseLocalDB();
    return status;
}
