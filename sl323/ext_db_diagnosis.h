// Why a connect or a statement of the external connection failed, when the
// cause is one that repeats for every sample until a setting changes, and
// what to change: read from the failure's SQLSTATE, native code and message,
// and from the ODBC lists. The log's hint lines and the check program say
// it in the same words.
#pragma once

#include <string>

#include "core/settings.h"
#include "odbc/status.h"

enum class ExtFailureCause {
    none,               // nothing that a setting explains
    unknownDataSource,  // SOURCENAME names no data source
    driverMissing,      // the data source's driver is not in the driver list
    driverNotLoaded,    // the driver's library does not load
    loginRefused,       // USER or PASSWORD
    databaseMissing,    // the data source names a database that the server lacks
    serverUnreachable,  // the server does not answer
    missingTable,       // PRENAME or TYPE against the tables there are
    missingColumn,      // TYPE against the tables' layout
    codeTooLong,        // a mapped station code longer than STCD
    wrongColumnType,    // a column of a type that does not take the written values
};

struct ExtFailureDiagnosis {
    ExtFailureCause cause = ExtFailureCause::none;
    // What the cause is about (a data source, table, column or code): a
    // hint is given once per cause and subject.
    std::string subject;
    std::string what;
    std::string fix;

    explicit operator bool() const { return cause != ExtFailureCause::none; }
    // "<what>; <fix>"
    std::string Text() const { return what + "; " + fix; }
};

ExtFailureDiagnosis DiagnoseConnectFailure(const odbc::Status& status, const SettingsValues& settings);
ExtFailureDiagnosis DiagnoseStatementFailure(const odbc::Status& status, const std::string& statementText,
                                             const SettingsValues& settings);

// The diagnoses by cause, for what the check program finds by looking.
ExtFailureDiagnosis DiagnoseUnknownDataSource(const SettingsValues& settings);
ExtFailureDiagnosis DiagnoseMissingTable(const std::string& table, const SettingsValues& settings);
// An empty column: one that the message did not name.
ExtFailureDiagnosis DiagnoseMissingColumn(const std::string& table, const std::string& column,
                                          const SettingsValues& settings);
// The column's width when known, 0 otherwise.
ExtFailureDiagnosis DiagnoseCodeTooLong(const std::string& code, const std::string& table, int width);
ExtFailureDiagnosis DiagnoseWrongColumnType(const std::string& table);

// The data source as the log and the check name it: SOURCENAME in double
// quotes, with the value of a PWD in a connection string left out.
std::string DataSourceLabel(const std::string& sourceName);
// The table that a statement reads or writes ("WDS.ST_PPTN_R"); empty when
// none is found.
std::string StatementTable(const std::string& statementText);
// The characters of a UTF-8 text (a station code's length as STCD counts
// it).
size_t CharacterCount(const std::string& text);
// The station code of a statement (its STCD literal), unquoted; empty when
// it has none.
std::string StatementStationCode(const std::string& statementText);
