// The ODBC configuration that the plug-in meets: the lists of this process
// (where the station data sources are added), and the data source of
// SOURCENAME with its driver.
#pragma once

#include "check/check_result.h"
#include "core/settings.h"

CheckResult CheckOdbcLists();
CheckResult CheckDataSource(const SettingsValues& settings);
