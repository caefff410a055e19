// The host side of libhuxbase: what the host program and the tests use to set
// the host up and look into it. The plug-in never includes this header.
#pragma once

#include <string>

#include "host/datetime.h"

struct HostSettings {
    // Login timeout of every OpenDatabase, in seconds.
    int loginTimeoutSeconds = 5;
    // Flag word that CSysInfoRT::GetSysInfoRT gives; bit 4 enables the
    // hourly rainfall computation.
    int sysInfoFlags = 4;
    // Host log file, relative to the current directory when not absolute.
    std::string logFile = "huxhost.log";
    // Copy every log line to standard error as well.
    bool logToStderr = false;
    // ODBC driver of the host database HUXCOMM.MDB.
    std::string hostDatabaseDriver = "SQLite3";
};

// The host database, in the current directory (made at the first use).
inline constexpr const char* kHostDatabaseFileName = "HUXCOMM.MDB";

void HostConfigure(const HostSettings& settings);
HostSettings HostCurrentSettings();

// The clock: fixed at a time, or the local system time (the default).
void HostSetClock(const CDateTime& now);
void HostUseSystemClock();

// Defines an RTU and a sensor in the object store and in the real-time
// tables (an existing id is replaced).
void HostDefineRTU(int id, const std::string& name, int type);
void HostDefineSensor(int id, int rtuId, int dataType, const std::string& name = {});
void HostRemoveRTU(int id);

// Stores a reading in the sensor's history (the previous reading of later
// samples).
void HostStoreReading(int sensorId, const CDateTime& time, float value);

// The window that GetHostMainWindow gives (null: the host runs without one).
void HostSetMainWindow(void* window);

// The whole host log as written so far.
std::string HostReadLog();

// The batches that the plug-in reported abandoned since the host started
// (or was reset).
size_t HostAbandonedBatches();

// Closes the host database and forgets the real-time tables and history.
void HostReset();
