// The plug-in's files in the working directory: the host database
// HUXCOMM.MDB (which holds HUXTOSLID) and the folder SLData of the station
// caches, each there and writable or able to be made.
#pragma once

#include "check/check_result.h"

CheckResult CheckHostDatabaseFile();
CheckResult CheckLocalDataFolder();
