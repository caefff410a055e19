/*
 * Keeps statements that fail again and again from being reported each time. Failed files a failure
 * under a key made of the statement's form and its diagnostics, and gives false for one that was
 * merely counted. The counts are said by the first call after an hour, and once more when Worked
 * reports the form succeeding at a station that had failed. The kinds are shared under m_mutex,
 * and Publish mirrors whether there are any into an atomic flag.
 */
#include "core/repeated_failures.h"

#include <cctype>

#include "core/sql_text.h"
#include "host/huxbase.h"

namespace {

constexpr char kBlank = '?';
const CDateTimeSpan kCountInterval(0, 1, 0, 0);

bool NameCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool Digit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// From the opening quote at `at`: the index after the closing one (a doubled
// quote stays inside).
size_t LiteralEnd(const std::string& text, size_t at)
{
    for (size_t i = at + 1; i < text.size(); ++i) {
        if (text[i] != '\'') continue;
        if (i + 1 < text.size() && text[i + 1] == '\'') {
            ++i;
            continue;
        }
        return i + 1;
    }
    return text.size();
}

size_t NumberEnd(const std::string& text, size_t at)
{
    size_t i = at;
    while (i < text.size() && (Digit(text[i]) || text[i] == '.')) ++i;
    return i;
}

// The first characters of a UTF-8 text, never cutting one in two.
std::string FirstCharacters(const std::string& text, size_t count)
{
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        // Only lead bytes are counted, so this stops at the start of character count + 1: for
        // "aéb" and a count of 2 it cuts before "b".
        if (characters++ == count) return text.substr(0, i);
    }
    return text;
}

std::string KindKey(const std::string& form, const odbc::Status& status)
{
    // The messages are reduced like the statement, so differing values do not split a kind, while
    // another state or native error does.
    std::string key = form;
    for (const odbc::DiagnosticRecord& record : status.records())
        key += "\n" + record.state + " " + std::to_string(record.nativeError) + " " + FailureForm(record.message);
    return key;
}

void SayLine(const char* form, unsigned long count, const std::string& text)
{
    WriteErrorInfo(FormatSql(form, count, FirstCharacters(text, kFailureStatementShown).c_str()));
}

}  // namespace

// Digits that follow a letter, digit or underscore belong to a name and stay: "A1=12.5 AND B='x'"
// becomes "A1=? AND B='?'".
std::string FailureForm(const std::string& text)
{
    std::string form;
    form.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\'') {
            form += "'?'";
            i = LiteralEnd(text, i);
        } else if (Digit(c) && (i == 0 || !NameCharacter(text[i - 1]))) {
            form += kBlank;
            i = NumberEnd(text, i);
        } else {
            form += c;
            ++i;
        }
    }
    return form;
}

bool RepeatedFailures::Failed(const std::string& text, const std::string& station, const odbc::Status& status)
{
    const std::string form = FailureForm(text);
    const std::string key = KindKey(form, status);
    const CDateTime now = CDateTime::GetCurrentTime();
    LockGuard lock(m_mutex);
    // Said before this failure is counted, so it goes into the next line. With a first failure at
    // 10:00 and repeats at 10:20 and 11:05, the call at 11:05 says 1, and unsaid is then 1 again.
    SayDueCounts(now);
    const auto found = m_kinds.find(key);
    if (found != m_kinds.end()) {
        ++found->second.unsaid;
        ++found->second.repeats;
        found->second.stations.insert(station);
        return false;
    }
    // When the table is full a new kind is not kept, so its failures give true until there is
    // room.
    if (m_kinds.size() >= kFailureKindsKept) return true;
    m_kinds.emplace(key, Kind{form, text, {station}, 0, 0, now});
    Publish();
    return true;
}

void RepeatedFailures::Worked(const std::string& text, const std::string& station)
{
    if (!AnyFailing()) return;
    const std::string form = FailureForm(text);
    LockGuard lock(m_mutex);
    SayDueCounts(CDateTime::GetCurrentTime());
    for (auto it = m_kinds.begin(); it != m_kinds.end();) {
        // A success ends every kind of that form, whatever its error, if this station was among
        // those failing; a success at another station leaves the kind open.
        if (it->second.form != form || it->second.stations.count(station) == 0) {
            ++it;
            continue;
        }
        if (it->second.repeats > 0) SayLine(kFailureEndedLog, it->second.repeats, it->second.firstText);
        it = m_kinds.erase(it);
    }
    Publish();
}

void RepeatedFailures::SayCounts()
{
    LockGuard lock(m_mutex);
    for (auto& [key, kind] : m_kinds) {
        if (kind.unsaid == 0) continue;
        SayLine(kSameFailureLog, kind.unsaid, kind.firstText);
        kind.unsaid = 0;
    }
}

void RepeatedFailures::SayCountsAndForget()
{
    SayCounts();
    Reset();
}

void RepeatedFailures::Reset()
{
    LockGuard lock(m_mutex);
    m_kinds.clear();
    Publish();
}

// A clock set back (a replay started again) starts the hour anew.
void RepeatedFailures::SayDueCounts(const CDateTime& now)
{
    for (auto& [key, kind] : m_kinds) {
        if (now < kind.lastLine) kind.lastLine = now;
        if (kind.unsaid == 0 || now - kind.lastLine < kCountInterval) continue;
        SayLine(kSameFailureLog, kind.unsaid, kind.firstText);
        kind.unsaid = 0;
        kind.lastLine = now;
    }
}

void RepeatedFailures::Publish()
{
    // Call this under the lock after kinds are added or removed, or the flag no longer tells
    // whether any kind is held.
    m_any.store(!m_kinds.empty(), std::memory_order_release);
}

RepeatedFailures& ExternalRepeatedFailures()
{
    static RepeatedFailures failures;
    return failures;
}

RepeatedFailures& CacheRepeatedFailures()
{
    static RepeatedFailures failures;
    return failures;
}
