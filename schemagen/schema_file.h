// The schema file of an engine and database type: the CREATE TABLE
// statements of every standard table, under a header that says what the
// type adds and how the file is loaded.
#pragma once

#include <string>

#include "core/domain_types.h"
#include "sl323/engine_spelling.h"
#include "sl323/standard_tables.h"

// Every database type, in the order of their numbers.
inline constexpr DatabaseType kDatabaseTypes[] = {DatabaseType::ministry, DatabaseType::flagAndFactV,
                                                  DatabaseType::fiveMinuteRain};

// Where the file lies under schema/: "postgresql/sl323_type1.sql".
std::string SchemaFilePath(const EngineSpelling& engine, DatabaseType type);

// The whole file.
std::string SchemaFileText(const EngineSpelling& engine, DatabaseType type);

// One statement: every column with the engine's type, key columns NOT NULL,
// then the key; unqualified, so that the session decides the owner.
std::string CreateTableStatement(const EngineSpelling& engine, const StandardTable& table);
