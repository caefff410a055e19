/*
 * Cuts a range into day windows: the step count and the window ends advance by the same length, so
 * both agree on a shorter last window.
 */
#include "reexport/station_day.h"

#include "localcache/save_his_data.h"

const std::string& ExportScope::Code() const
{
    return station.StationCode();
}

int StationDaySteps(const CDateTime& start, const CDateTime& end)
{
    int steps = 0;
    for (CDateTime dayStart = start; dayStart < end; dayStart += kStationDayLength) ++steps;
    return steps;
}

CDateTime StationDayEnd(const CDateTime& dayStart, const CDateTime& end)
{
    const CDateTime dayEnd = dayStart + kStationDayLength;
    return dayEnd > end ? end : dayEnd;
}
