// The mapping table HUXTOSLID in the host database HUXCOMM.MDB: its creation
// when missing, and the reads and writes through the host's statement.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/store_result.h"
#include "host/huxbase.h"
#include "mapping/huxtoslid.h"
#include "odbc/statement.h"
#include "odbc/status.h"

inline constexpr const char* kHostDatabaseFile = "HUXCOMM.MDB";
inline constexpr const char* kHostDatabaseBackupFile = "HUXCOMM(BAK).MDB";

// Creates the table when the probe select fails, after copying the database
// file to its backup: done, unreachable when the database cannot be opened,
// failed when the table was missing and could not be created.
StoreResult EnsureMappingTable();

// Appends one new CHUXTOSLID per row in ascending RTU id: done when the
// query ran, also without rows; unreachable without the host's statement;
// failed when it failed (the host then drops its connection) or gave
// anything but SQL_SUCCESS (nothing is read then).
StoreResult LoadAllMappings(CObArray& records);

// The row of the RTU: done with it, no such row, or a load's failure.
StoreRead<std::unique_ptr<CHUXTOSLID>> FindMapping(int rtuId);

// Runs the record's statement for the operation code; nothing is reported.
// Failed also for an operation without a statement.
StoreResult ExecuteMapping(int operation, const CHUXTOSLID& record);

// Empties the table through the host database's ExecSQLStr, which reports
// nothing.
void DeleteAllMappings();

// For callers that run several statements on one host statement of their
// own: the find statement of an RTU, the delete-all statement in the host
// database's dialect, and the record's statement for the operation code run
// on the statement (its station code bound, the statement reset afterwards;
// `onError` sees the statement while its diagnostics are there). An
// operation without statement gives an error.
std::string FindMappingText(int rtuId);
std::string DeleteAllMappingsText();
odbc::Status ExecuteMappingOn(odbc::Statement& statement, int operation, const CHUXTOSLID& record,
                              const std::function<void(const odbc::Statement&)>& onError = {});
