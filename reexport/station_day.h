// One station-day of a re-export run, and what every export of it works
// with.
#pragma once

#include <functional>
#include <string>

#include "core/settings.h"
#include "host/datetime.h"

class CSaveHisData;

// The window of one step: a day, the last one of a run cut at its end.
struct StationDay {
    CDateTime start;
    CDateTime end;
    // The station's first window in the run. A later window starts where
    // the one before ended, and a rain reading at exactly its start has
    // been written by that one already.
    bool startsRun = true;
    // A rain reading with none before it in the cache is the station's
    // first sample, and gets the row that the real-time path gives a first
    // sample (the catch-up, which rebuilds what that path would have
    // written); without, it is only the base of the next (an operator's
    // range starts where it likes).
    bool firstReadingIsFirstSample = false;
};

// Gives true once a stop has passed its bound: the station-day gives up
// between two rows.
using GiveUpCheck = std::function<bool()>;

struct ExportScope {
    CSaveHisData& station;
    StationDay day;
    // Taken once for the station-day, so that all its rows follow one owner
    // prefix and one database type.
    SettingsValues settings;
    GiveUpCheck givenUp;

    bool GivenUp() const { return givenUp && givenUp(); }
    const std::string& Code() const;
};

// The steps of a range for one station: one per day, the last one shorter
// when the range is not a whole number of days; none when the start is not
// before the end.
int StationDaySteps(const CDateTime& start, const CDateTime& end);
// The end of the station-day that begins at the day start.
CDateTime StationDayEnd(const CDateTime& dayStart, const CDateTime& end);

inline const CDateTimeSpan kStationDayLength(1, 0, 0, 0);
