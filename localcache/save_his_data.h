// One station's local database: the file SLData/SL_<key>.MDB under the
// working directory, its ODBC system data source SL_<key> (the key
// percent-encoded, see station_key_encoding.h), and the connection.
#pragma once

#include <sql.h>

#include <string>

#include "core/host_connection.h"
#include "host/datetime.h"
#include "host/sample_batch.h"
#include "odbc/connection.h"
#include "odbc/statement.h"
#include "odbc/status.h"

class CSaveHisData {
public:
    CSaveHisData() = default;
    virtual ~CSaveHisData();
    CSaveHisData(const CSaveHisData&) = delete;
    CSaveHisData& operator=(const CSaveHisData&) = delete;

    void SetStationCode(const std::string& code) { m_stationCode = code; }
    const std::string& StationCode() const { return m_stationCode; }

    // Names derived from the station code (through the key encoding).
    std::string DatabaseFilePath() const;
    std::string DataSourceName() const;

    bool LocalDBExists() const;
    bool CreateLocalDB();
    bool OpenLocalDB();
    void CloseLocalDB();
    // A statement on the station's connection, connecting first when
    // unconnected; empty when the station cannot be reached. Hold the global
    // Access lock (odbc::AccessLock) until the statement is given back.
    odbc::Statement GetStatement();
    SQLHDBC Connection() const { return m_connection.handle(); }

    // Local cache writers.
    void SaveSamples(const HuxSampleBatch& batch);
    bool RecordExists(const CDateTime& time, const std::string& table);
    bool ExecuteSQL(const std::string& text);

    // Purge of rows older than the cut-off.
    void DeleteOldData();

private:
    // Executes the text on the statement (Access lock held). A failure is
    // logged as the prefix and the text, then the statement's diagnostics,
    // and disconnects the station, so that its next statement reconnects.
    odbc::Status Run(odbc::Statement& statement, const std::string& text, const char* errorPrefix);

    std::string m_stationCode;
    odbc::Connection m_connection{kHostHandles};
};
