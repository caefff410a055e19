// The station database map: station key to the station's CSaveHisData.
// Shared by the dispatcher, the purge and the export thread at once, so
// entries are handed out as shared pointers and visits run over a snapshot
// (entries added meanwhile are not visited).
#pragma once

#include <functional>
#include <memory>
#include <string>

class CSaveHisData;

std::shared_ptr<CSaveHisData> FindStationDatabase(const std::string& key);
// Storing under an existing key replaces the entry.
void AddStationDatabase(const std::string& key, std::shared_ptr<CSaveHisData> database);
// A visit ends early when the visitor gives false.
void VisitStationDatabases(const std::function<bool(const std::string& key, CSaveHisData&)>& visit);
size_t StationDatabaseCount();

// Creates a CSaveHisData for every host RTU of type 2, 5 or 6.
void BuildStationDatabaseMap();

// Empties the station database map, then the RTU-to-station-code map (after
// every worker thread has ended).
void ReleaseRegistry();
