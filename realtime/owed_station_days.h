// What the external database is owed while the catch-up is on: the
// station-days of samples whose external write was dropped. Kept in memory
// and in a file under SLData (base/owed_record_file.h) that is replaced
// whole, through a temporary that is flushed to disk before the rename, so
// that a crash leaves the old record or the new one. The file is written
// only when a station-day is added or cleared, never per sample.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/mutex.h"
#include "base/owed_record_file.h"
#include "host/datetime.h"

struct OwedStationDay {
    std::string stationKey;
    double day = 0.0;  // OLE date of the midnight that starts it

    CDateTime Start() const { return CDateTime(day); }
    auto operator<=>(const OwedStationDay&) const = default;
};

// A station-day as it stood when taken: cleared only while no drop has
// owed it again since.
struct OwedMark {
    OwedStationDay stationDay;
    uint64_t mark = 0;
};

class OwedStationDays {
public:
    explicit OwedStationDays(std::string filePath);

    // Reads the file; a missing file owes nothing. Lines that name no
    // station-day are logged with their numbers and written back with the
    // record, for the operator to mend or remove.
    void Load();
    // The day of the time is owed for the station; written by the next Flush.
    void Owe(const std::string& stationKey, const CDateTime& time);
    // Writes the file when a station-day was added since the last write.
    void Flush();
    // Everything owed now, by station key, then day.
    std::vector<OwedMark> Take() const;
    // Clears the station-days done, unless owed again since they were taken,
    // and writes the file.
    void Clear(const std::vector<OwedMark>& done);

    // At exit: a record that could not be written is tried once more, and
    // if it still cannot be, what it owes goes into the log, line by line,
    // the one place left where it is not lost.
    void WriteBeforeExit();

    size_t Count() const;
    // Whether the file holds every station-day owed so far.
    bool Written() const;
    // Grows with every station-day owed: a later value says more was owed.
    uint64_t LatestMark() const;
    const std::string& FilePath() const { return m_filePath; }

private:
    // The lines of the station-days owed now (lock held).
    std::string Content() const REQUIRES(m_lock);
    void Write();

    const std::string m_filePath;
    // Held around a whole write, so that two writes never share the temporary.
    Mutex m_writeLock;
    mutable Mutex m_lock;
    std::map<OwedStationDay, uint64_t> m_days GUARDED_BY(m_lock);
    uint64_t m_nextMark GUARDED_BY(m_lock) = 1;
    bool m_unwritten GUARDED_BY(m_lock) = false;
    bool m_writeFailing GUARDED_BY(m_lock) = false;
    // The record's lines that name no station-day, as read.
    std::vector<std::string> m_unread GUARDED_BY(m_lock);
};

// The midnight that starts the day of the time.
double DayOf(const CDateTime& time);
// The calendar day of the time, as the record's lines name it, and back.
CalendarDay CalendarDayOf(const CDateTime& time);
CDateTime StartOf(const CalendarDay& day);

// The process-wide record: made and loaded at start-up while the catch-up is
// on (SLData/owed_station_days.txt), gone after the worker threads have
// ended. Null while the catch-up is off.
OwedStationDays* OwedRecord();
void OpenOwedRecord();
void CloseOwedRecord();
