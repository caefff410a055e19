// A failure that repeats for every sample (a missing table, a station code
// too long for STCD, a full disk) is logged in full once, then counted: one
// line each hour while it lasts, one when a statement of its form works
// again for a station that it failed for.
//
// The same failure is a statement of the same form (its text with every
// string literal and number blanked, so that the values of a sample do not
// count) failing with the same diagnostics (each record's SQLSTATE, native
// code and message, the message blanked the same way: SQLite gives HY000
// and native code 1 to a missing table and a missing column alike). Each
// kind has its own lines, and ends when a statement of its form works for
// one of the stations it failed for: a station whose code is too long fails
// alone, and the others' rows of the same form do not end its failure.
// The hour is the host's clock: the clock of the rest of the plug-in (the
// hourly rainfall, the daily purge), which the tests set; under a replay
// that follows its batches' times a line comes per hour of the samples it
// counts.
#pragma once

#include <atomic>
#include <map>
#include <set>
#include <string>

#include "base/mutex.h"
#include "host/datetime.h"
#include "odbc/status.h"

inline constexpr const char* kSameFailureLog = "SL323: the same failure %lu more times: %s";
inline constexpr const char* kFailureEndedLog = "SL323: the failure ended after %lu repeats: %s";
// The statement as those lines show it: its first characters.
inline constexpr size_t kFailureStatementShown = 100;
// Kinds kept at most; a failure beyond them is logged in full each time.
inline constexpr size_t kFailureKindsKept = 256;

// The text with each string literal ('...') and each number outside a name
// written as ?: the statement's form.
std::string FailureForm(const std::string& text);

class RepeatedFailures {
public:
    // The statement of the station failed: true when its lines are to be
    // written (the first of its kind), false when it is counted instead.
    // Writes the hourly lines that are due.
    bool Failed(const std::string& text, const std::string& station, const odbc::Status& status);
    // The statement of the station worked: the failures of its form that
    // the station had end, each with its line when it repeated. Cheap while
    // nothing fails.
    void Worked(const std::string& text, const std::string& station);
    // Whether a failure is counted: a caller that works out the station of
    // a statement that worked asks first.
    bool AnyFailing() const { return m_any.load(std::memory_order_acquire); }
    // The counts not yet said, one line each (at the plug-in's stop).
    void SayCounts();
    void Reset();
    // The counts said, then everything forgotten: the next failure is
    // logged in full (the stop, new settings).
    void SayCountsAndForget();

private:
    struct Kind {
        std::string form;
        std::string firstText;
        std::set<std::string> stations;
        unsigned long unsaid = 0;
        unsigned long repeats = 0;
        CDateTime lastLine;
    };

    void SayDueCounts(const CDateTime& now) REQUIRES(m_mutex);
    void Publish() REQUIRES(m_mutex);

    Mutex m_mutex;
    std::map<std::string, Kind> m_kinds GUARDED_BY(m_mutex);
    std::atomic<bool> m_any{false};
};

// The two stores' own: the external database, and the station caches.
RepeatedFailures& ExternalRepeatedFailures();
RepeatedFailures& CacheRepeatedFailures();
