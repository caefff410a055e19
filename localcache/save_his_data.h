// One station's local database: the file SLData/SL_<key>.MDB under the
// working directory, its ODBC system data source SL_<key> (the key
// percent-encoded, see station_key_encoding.h), and the connection.
#pragma once

#include <sql.h>

#include <string>

#include "host/datetime.h"
#include "host/sample_batch.h"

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
    // A new statement on the station's connection, connecting first when
    // unconnected. Hold the global Access lock until the statement is freed
    // (LocalStatement in local_statement.h does both).
    SQLHSTMT GetStatement();
    SQLHDBC Connection() const { return m_connection; }

    // Local cache writers.
    void SaveSamples(const HuxSampleBatch& batch);
    bool RecordExists(const CDateTime& time, const std::string& table);
    bool ExecuteSQL(const std::string& text);

    // Purge of rows older than the cut-off.
    void DeleteOldData();

private:
    std::string m_stationCode;
    SQLHDBC m_connection = nullptr;
};
