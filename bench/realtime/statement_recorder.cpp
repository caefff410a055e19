/*
 * Wraps ODBC entry points so that each call reaches the driver manager while two independent
 * switches decide what is noted about it. Recording follows a source name from connection to
 * statement handle to recorded text, through maps guarded by one mutex, so it has to be on before
 * the connection is made and the statement handle allocated. The clock keeps its running figures
 * in atomics, to spare the measured threads the mutex after the first statement. It is armed, read
 * while it runs, then stopped for its span, from which the drain's figures are derived.
 */
#include "bench/realtime/statement_recorder.h"

#include <dlfcn.h>
#include <pthread.h>
#include <sql.h>
#include <sqlext.h>
#include <time.h>

#include <atomic>
#include <mutex>
#include <unordered_map>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
// Without the valgrind header the dumps compile to nothing, and the clock works the same.
#define CALLGRIND_DUMP_STATS_AT(label)
#endif

namespace rtbench {
namespace {

// Half the wait between two passes of the real-time thread.
constexpr double kLongestPlausiblePauseSeconds = 0.5;

std::atomic<bool> g_recording{false};
std::mutex g_mutex;
// Handles are reused once freed: each new handle's entry is set or erased.
std::unordered_map<SQLHANDLE, std::string> g_connectionSource;
// A statement handle carries its connection's source, copied at allocation, so that recording a
// statement takes one lookup.
std::unordered_map<SQLHANDLE, std::string> g_statementSource;
std::vector<RecordedStatement> g_recorded;

using Clock = std::chrono::steady_clock;
// Set per thread and not reset here: a thread once left out stays out for every later span.
thread_local bool t_unclocked = false;
std::atomic<bool> g_clockArmed{false};
// Zero means that no statement has been clocked since arming; ClockStart and StopStatementClock
// both test for it.
std::atomic<Clock::rep> g_firstStart{0};
std::atomic<Clock::rep> g_lastEnd{0};
std::atomic<size_t> g_clocked{0};
std::atomic<Clock::rep> g_longestPause{0};
std::atomic<Clock::rep> g_executing{0};
// Written by the first clocked statement, read once the clock is stopped.
pthread_t g_clockedThread;
std::string g_clockLabel;
double g_clockedThreadCpuAtFirst = 0.0;

// Seconds on the given processor-time clock, or 0.0 when it can't be read.
double CpuSeconds(clockid_t clock)
{
    timespec now{};
    if (clock_gettime(clock, &now) != 0) return 0.0;
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The driver manager's own function of that name.
template <typename Function>
Function DriverManager(const char* name)
{
    // RTLD_NEXT looks behind this program's own symbol; a plain lookup of the name could find the
    // wrapper again and recurse without end.
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// ODBC passes either a counted text or SQL_NTS for a zero-terminated one; a null text becomes an
// empty string.
std::string Text(const SQLCHAR* text, SQLINTEGER length)
{
    if (text == nullptr) return {};
    const char* chars = reinterpret_cast<const char*>(text);
    return length == SQL_NTS ? std::string(chars) : std::string(chars, static_cast<size_t>(length));
}

bool Recording()
{
    return g_recording.load(std::memory_order_relaxed);
}

bool Clocked()
{
    return !t_unclocked && g_clockArmed.load(std::memory_order_relaxed);
}

// The start of a statement, as a clock reading.
Clock::rep ClockStart()
{
    const Clock::rep now = Clock::now().time_since_epoch().count();
    // Later statements take this path without the lock. The acquire pairs with the release store
    // below, so a thread that sees a start also sees the clocked thread and its processor time.
    if (g_firstStart.load(std::memory_order_acquire) != 0) {
        const Clock::rep pause = now - g_lastEnd.load();
        if (pause > g_longestPause.load(std::memory_order_relaxed)) g_longestPause.store(pause);
        return now;
    }
    std::lock_guard lock(g_mutex);
    // Asked again under the lock: when two threads both saw zero, one becomes the first statement
    // and the other keeps its own reading only.
    if (g_firstStart.load() != 0) return now;
    g_clockedThread = pthread_self();
    g_clockedThreadCpuAtFirst = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    // Stored last, because a nonzero start announces that the two values above are ready.
    g_firstStart.store(now, std::memory_order_release);
    return now;
}

// Adds one execution, failed or not, to the sums. The count grows here, so ClockedStatements()
// turns positive when the first statement has ended, not when it starts.
void ClockEnd(Clock::rep start)
{
    const Clock::rep now = Clock::now().time_since_epoch().count();
    g_lastEnd.store(now);
    g_executing.fetch_add(now - start, std::memory_order_relaxed);
    ++g_clocked;
}

constexpr const char* kFileAttribute = "Database=";

}  // namespace

std::string FileOfConnectionString(const std::string& text)
{
    const size_t attribute = text.find(kFileAttribute);
    if (attribute == std::string::npos) return text;
    const size_t start = attribute + std::char_traits<char>::length(kFileAttribute);
    // Without a closing ';' the count is huge and substr stops at the end of the text.
    const std::string path = text.substr(start, text.find(';', start) - start);
    // "Database=/runs/a/st1.db;X=1" gives "st1.db". A path without a slash is kept whole, since
    // npos + 1 is 0.
    return path.substr(path.rfind('/') + 1);
}

namespace {

// A new connection has no source until it connects, so whatever an earlier handle of the same
// value left is erased. A new statement inherits its connection's source, or loses a stale entry
// when the connection is unknown.
void NoteNewHandle(SQLSMALLINT type, SQLHANDLE input, SQLHANDLE handle)
{
    std::lock_guard lock(g_mutex);
    if (type == SQL_HANDLE_DBC) {
        g_connectionSource.erase(handle);
        return;
    }
    if (type != SQL_HANDLE_STMT) return;
    const auto source = g_connectionSource.find(input);
    if (source == g_connectionSource.end())
        g_statementSource.erase(handle);
    else
        g_statementSource[handle] = source->second;
}

// A statement on a handle that was not noted while recording is passed over, as there is no source
// to file it under.
void Record(SQLHSTMT statement, const SQLCHAR* text, SQLINTEGER length)
{
    std::lock_guard lock(g_mutex);
    const auto source = g_statementSource.find(statement);
    if (source != g_statementSource.end()) g_recorded.push_back({source->second, Text(text, length)});
}

void RecordOnConnection(SQLHDBC connection, RecordedStatement::Kind kind)
{
    std::lock_guard lock(g_mutex);
    const auto source = g_connectionSource.find(connection);
    if (source != g_connectionSource.end()) g_recorded.push_back({source->second, {}, kind});
}

// For SQLEndTran's completion codes: whatever is not a commit counts as a rollback.
RecordedStatement::Kind EndOf(SQLSMALLINT completion)
{
    return completion == SQL_COMMIT ? RecordedStatement::Kind::commit : RecordedStatement::Kind::rollback;
}

}  // namespace

void StartRecording()
{
    g_recording = true;
}

// Forgets the handles but keeps the recorded statements, which wait for TakeRecorded().
void StopRecording()
{
    g_recording = false;
    std::lock_guard lock(g_mutex);
    g_connectionSource.clear();
    g_statementSource.clear();
}

std::vector<RecordedStatement> TakeRecorded()
{
    std::lock_guard lock(g_mutex);
    std::vector<RecordedStatement> taken;
    // The swap hands the list over without copying and leaves an empty one for the next recording.
    taken.swap(g_recorded);
    return taken;
}

void LeaveThreadOutOfStatementClock()
{
    t_unclocked = true;
}

void ArmStatementClock(const std::string& label)
{
    g_clockLabel = label;
    const std::string before = "before " + label;
    CALLGRIND_DUMP_STATS_AT(before.c_str());
    // The figures are cleared before the clock is armed, so that the first clocked statement finds
    // a zero start and none of the previous span's sums.
    g_firstStart = 0;
    g_lastEnd = 0;
    g_clocked = 0;
    g_longestPause = 0;
    g_executing = 0;
    g_clockArmed = true;
}

size_t ClockedStatements()
{
    return g_clocked.load();
}

StatementSpan StopStatementClock()
{
    // Disarmed first, so that statements starting from here on are passed through unclocked.
    g_clockArmed = false;
    CALLGRIND_DUMP_STATS_AT(g_clockLabel.c_str());
    StatementSpan span;
    std::lock_guard lock(g_mutex);
    clockid_t cpuClock{};
    // Reads the other thread's processor clock from here, as a difference to its reading at the
    // first statement. With no statement clocked there is no thread to ask, and the figure stays
    // 0.0.
    if (g_firstStart.load() != 0 && pthread_getcpuclockid(g_clockedThread, &cpuClock) == 0)
        span.cpuSeconds = CpuSeconds(cpuClock) - g_clockedThreadCpuAtFirst;
    span.first = Clock::time_point(Clock::duration(g_firstStart.load()));
    span.last = Clock::time_point(Clock::duration(g_lastEnd.load()));
    span.statements = g_clocked.load();
    span.longestPause = Clock::duration(g_longestPause.load());
    span.executing = Clock::duration(g_executing.load());
    return span;
}

DrainFigures DrainFiguresOf(const StatementSpan& span)
{
    const auto seconds = [](auto duration) { return std::chrono::duration<double>(duration).count(); };
    // The values are positional and must keep the order of DrainFigures' members.
    return {seconds(span.last - span.first), span.cpuSeconds, seconds(span.executing), seconds(span.longestPause)};
}

// A longest pause of 0.2 s gives an empty text, one of 1 s the message, as the bound lies at half
// a second.
std::string PauseBetweenPasses(const DrainFigures& figures)
{
    if (figures.longestPauseSeconds < kLongestPlausiblePauseSeconds) return {};
    return "a pause of " + std::to_string(figures.longestPauseSeconds) + " s between two statements";
}

}  // namespace rtbench

extern "C" {

SQLRETURN SQL_API SQLConnect(SQLHDBC connection, SQLCHAR* source, SQLSMALLINT sourceLength, SQLCHAR* user,
                             SQLSMALLINT userLength, SQLCHAR* password, SQLSMALLINT passwordLength)
{
    static const auto next = rtbench::DriverManager<decltype(&SQLConnect)>("SQLConnect");
    const SQLRETURN result = next(connection, source, sourceLength, user, userLength, password, passwordLength);
    // The source is noted after a successful connect only, so a failed attempt leaves no entry.
    if (rtbench::Recording() && SQL_SUCCEEDED(result)) {
        std::lock_guard lock(rtbench::g_mutex);
        rtbench::g_connectionSource[connection] = rtbench::Text(source, sourceLength);
    }
    return result;
}

// A connection made from a connection string (the station caches') is
// remembered by the name of its file, the same in every run's folder.
SQLRETURN SQL_API SQLDriverConnect(SQLHDBC connection, SQLHWND window, SQLCHAR* text, SQLSMALLINT textLength,
                                   SQLCHAR* out, SQLSMALLINT outSize, SQLSMALLINT* outLength, SQLUSMALLINT completion)
{
    static const auto next = rtbench::DriverManager<decltype(&SQLDriverConnect)>("SQLDriverConnect");
    const SQLRETURN result = next(connection, window, text, textLength, out, outSize, outLength, completion);
    if (rtbench::Recording() && SQL_SUCCEEDED(result)) {
        std::lock_guard lock(rtbench::g_mutex);
        rtbench::g_connectionSource[connection] = rtbench::FileOfConnectionString(rtbench::Text(text, textLength));
    }
    return result;
}

SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT type, SQLHANDLE input, SQLHANDLE* output)
{
    static const auto next = rtbench::DriverManager<decltype(&SQLAllocHandle)>("SQLAllocHandle");
    const SQLRETURN result = next(type, input, output);
    if (rtbench::Recording() && SQL_SUCCEEDED(result) && output != nullptr)
        rtbench::NoteNewHandle(type, input, *output);
    return result;
}

SQLRETURN SQL_API SQLExecDirect(SQLHSTMT statement, SQLCHAR* text, SQLINTEGER length)
{
    static const auto next = rtbench::DriverManager<decltype(&SQLExecDirect)>("SQLExecDirect");
    // Recorded before it is sent and whatever its result, so a statement that fails is in the
    // recording too.
    if (rtbench::Recording()) rtbench::Record(statement, text, length);
    // The flag is read once per call: a statement that began clocked is also ended on the clock,
    // even when the clock is stopped meanwhile.
    if (!rtbench::Clocked()) return next(statement, text, length);
    const auto start = rtbench::ClockStart();
    const SQLRETURN result = next(statement, text, length);
    rtbench::ClockEnd(start);
    return result;
}

SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC connection, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER length)
{
    static const auto next = rtbench::DriverManager<decltype(&SQLSetConnectAttr)>("SQLSetConnectAttr");
    const SQLRETURN result = next(connection, attribute, value, length);
    if (rtbench::Recording() && attribute == SQL_ATTR_AUTOCOMMIT && SQL_SUCCEEDED(result)) {
        // ODBC passes this attribute's integer in the pointer argument itself, so the pointer is
        // converted, not followed.
        const bool off = reinterpret_cast<SQLULEN>(value) == SQL_AUTOCOMMIT_OFF;
        rtbench::RecordOnConnection(connection, off ? rtbench::RecordedStatement::Kind::autocommitOff
                                                    : rtbench::RecordedStatement::Kind::autocommitOn);
    }
    return result;
}

SQLRETURN SQL_API SQLEndTran(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT completion)
{
    static const auto next = rtbench::DriverManager<decltype(&SQLEndTran)>("SQLEndTran");
    // Only an end on a single connection is recorded; one on an environment handle names no
    // connection to look up.
    if (rtbench::Recording() && type == SQL_HANDLE_DBC) rtbench::RecordOnConnection(handle, rtbench::EndOf(completion));
    if (!rtbench::Clocked()) return next(type, handle, completion);
    // Commits and rollbacks count as clocked statements, in the number as in the executing time.
    const auto start = rtbench::ClockStart();
    const SQLRETURN result = next(type, handle, completion);
    rtbench::ClockEnd(start);
    return result;
}

}  // extern "C"
