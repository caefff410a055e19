// What the external database is owed: the record of the station-days whose
// samples did not reach it (SLData/owed_station_days.txt), read as it
// stands, without loading the plug-in.
#pragma once

#include "check/check_result.h"

// Holds with the count of station-days and stations owed, or nothing owed;
// fails for a record that cannot be read or holds lines that name no
// station-day (the plug-in keeps them, and never sends them).
CheckResult CheckOwedRecord();
