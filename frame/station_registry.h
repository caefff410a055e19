// Which RTU writes under which station code, the station key of an RTU, and
// the map from station key to the station's local database.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

class CSaveHisData;

// Registers the plug-in's RTU types and data types with the host when the
// host lacks RTU type 7, respectively data type 204.
void RegisterTypes();

// Fills the RTU-to-station-code map from the mapping table (empty when the
// table cannot be read).
void LoadStationCodeMap();
// The map as loaded (read-only after start-up).
const std::map<int, std::string>& StationCodeMap();

// The station code mapped to the RTU (also when empty), otherwise the RTU id
// in decimal.
std::string StationKeyOfRtu(int rtuId);
// The RTU id mapped to exactly this code, otherwise the key's decimal value
// (0 without digits).
int RtuIdOfStationKey(const std::string& key);
// The key under which the RTU's rows are written and its station database
// kept: its station key, or its decimal id when the mapped code is empty (an
// empty key names no station).
std::string WrittenStationKeyOfRtu(int rtuId);

// Station database map: shared by the dispatcher, the purge and the export
// thread at once, so entries are handed out as shared pointers and visits
// run over a snapshot (entries added meanwhile are not visited). A visit
// ends early when the visitor gives false.
std::shared_ptr<CSaveHisData> FindStationDatabase(const std::string& key);
void AddStationDatabase(const std::string& key, std::shared_ptr<CSaveHisData> database);
void VisitStationDatabases(const std::function<bool(const std::string& key, CSaveHisData&)>& visit);
size_t StationDatabaseCount();

// Creates a CSaveHisData for every host RTU of type 2, 5 or 6.
void BuildStationDatabaseMap();

// Empties both maps (after every worker thread has ended).
void ReleaseRegistry();
