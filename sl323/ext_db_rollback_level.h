// Whether a statement that the external database refuses inside a
// transaction leaves the rest of it standing. SQLite does; psqlODBC does at
// its default rollback level (a savepoint before each statement, the
// statement alone rolled back), which the data source's Protocol key can
// change: "7.4-2" keeps it, "7.4-1" rolls the whole transaction back, "7.4-0"
// leaves the transaction failed. On a data source of another level the
// plug-in sends every statement on its own (autocommit), as before.
#pragma once

#include <string>

// The Protocol value of the SOURCENAME: a key of a connection string, or of
// the data source's entry; empty when it has none.
std::string ProtocolOfSource(const std::string& sourceName);
// True when the Protocol value names a rollback level other than the
// statement's (a suffix -0 or -1).
bool RefusedStatementEndsTransaction(const std::string& protocol);

inline constexpr const char* kProtocolKey = "Protocol";
