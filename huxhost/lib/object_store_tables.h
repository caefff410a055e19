// The object store's tables in the host database.
#pragma once

namespace huxhost {

inline constexpr const char* kCreateObjectStoreTables[] = {
    "CREATE TABLE IF NOT EXISTS RTUDEF (ID INT PRIMARY KEY, NAME TEXT, TYPE INT)",
    "CREATE TABLE IF NOT EXISTS SENSORDEF (ID INT PRIMARY KEY, RTUID INT, DATATYPE INT, NAME TEXT)",
    "CREATE TABLE IF NOT EXISTS RTUTYPE (ID INT PRIMARY KEY, NAME TEXT)",
    "CREATE TABLE IF NOT EXISTS DATATYPE (ID INT PRIMARY KEY, NAME TEXT, UNIT TEXT, ATTR INT, GRPNAME TEXT)",
};

}  // namespace huxhost
