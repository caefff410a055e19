/*
 * Keeps the owed station-days in memory, each with a rising mark, and mirrors them in a text file
 * that is replaced whole at each write. Owe changes memory only; Flush writes when something is
 * unwritten, Clear at each call. Take hands out the days with their marks, and Clear drops only
 * those whose mark is still the same, so that a day owed again in the meantime stays.
 * OpenOwedRecord publishes the instance that OwedRecord returns until CloseOwedRecord withdraws
 * it.
 */
#include "realtime/owed_station_days.h"

#include <fcntl.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/file_descriptor.h"
#include "base/owed_record_file.h"
#include "base/private_file.h"
#include "core/plugin_state.h"
#include "core/sql_text.h"
#include "host/huxbase.h"

namespace {

constexpr const char* kTemporarySuffix = ".tmp";
constexpr const char* kWriteFailedLog = "SL323: cannot write %s (%s); what is owed is kept in memory until it can";
constexpr const char* kWrittenAgainLog = "SL323: %s written again";
constexpr const char* kUnwrittenAtExitLog =
    "SL323: %s could not be written before the exit; the %lu station-days it owes follow";
constexpr const char* kOwedAtExitLog = "SL323: owed, not in the record: %s";
constexpr const char* kUnreadLineLog = "SL323: line %lu of %s names no station-day; it is kept in the record: %s";
constexpr const char* kMoreUnreadLinesLog =
    "SL323: %lu more lines of %s name no station-day; they are kept in the record";
// A record of many broken lines is named by its first ones, not line by line.
constexpr size_t kUnreadLinesLogged = 5;

void LogUnreadLines(const std::string& path, const std::vector<UnreadOwedLine>& unread)
{
    // Of eight unread lines five are logged one by one, and a last message counts the other three.
    for (size_t i = 0; i < unread.size() && i < kUnreadLinesLogged; ++i)
        WriteErrorInfo(FormatSql(kUnreadLineLog, static_cast<unsigned long>(unread[i].number), path.c_str(),
                                 unread[i].text.c_str()));
    if (unread.size() > kUnreadLinesLogged)
        WriteErrorInfo(FormatSql(kMoreUnreadLinesLog, static_cast<unsigned long>(unread.size() - kUnreadLinesLogged),
                                 path.c_str()));
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// The temporary is on disk before it takes the record's name, and the
// rename is on disk before this returns.
bool ReplaceDurably(const std::string& path, const std::string& content)
{
    const std::string temporary = path + kTemporarySuffix;
    {
        const FileDescriptor file(
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kPrivateFileMode));
        if (!file.valid() || !WriteAll(file.get(), content) || ::fsync(file.get()) != 0) return false;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) return false;
    const FileDescriptor folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A failure here is reported although the new content already has the record's name: the
    // rename may not survive a crash, so the caller writes again.
    return folder.valid() && ::fsync(folder.get()) == 0;
}

// Other threads read the atomic pointer without a lock; the owning pointer is touched only by
// OpenOwedRecord and CloseOwedRecord.
std::atomic<OwedStationDays*> g_record{nullptr};
std::unique_ptr<OwedStationDays> g_ownedRecord;

}  // namespace

double DayOf(const CDateTime& time)
{
    CDateTime::Fields fields;
    // A time that does not split into fields is its own key, unrounded. Otherwise 14:35 and 23:10
    // of one date give the same value.
    if (!time.GetFields(fields)) return time.GetOleDate();
    return CDateTime(fields.year, fields.month, fields.day, 0, 0, 0).GetOleDate();
}

CalendarDay CalendarDayOf(const CDateTime& time)
{
    return {time.GetYear(), time.GetMonth(), time.GetDay()};
}

CDateTime StartOf(const CalendarDay& day)
{
    return CDateTime(day.year, day.month, day.day, 0, 0, 0);
}

OwedStationDays::OwedStationDays(std::string filePath) : m_filePath(std::move(filePath)) {}

void OwedStationDays::Load()
{
    const OwedRecordContent content = ReadOwedRecord(m_filePath);
    LogUnreadLines(m_filePath, content.unread);
    LockGuard lock(m_lock);
    // m_unwritten is not set, as the file holds these days already. A day listed twice becomes one
    // entry with the later mark.
    for (const OwedRecordLine& line : content.lines)
        m_days[{line.stationKey, StartOf(line.day).GetOleDate()}] = m_nextMark++;
    for (const UnreadOwedLine& line : content.unread) m_unread.push_back(line.text);
}

void OwedStationDays::Owe(const std::string& stationKey, const CDateTime& time)
{
    LockGuard lock(m_lock);
    // A day already owed gets a fresh mark. If it was taken with mark 7 and is owed again with
    // mark 12, a Clear with mark 7 leaves it in place.
    auto [entry, added] = m_days.insert_or_assign({stationKey, DayOf(time)}, m_nextMark++);
    // Marks are not in the file, so only a new day makes the file out of date.
    if (added) m_unwritten = true;
}

void OwedStationDays::Flush()
{
    {
        LockGuard lock(m_lock);
        if (!m_unwritten) return;
    }
    Write();
}

bool OwedStationDays::Written() const
{
    LockGuard lock(m_lock);
    return !m_unwritten;
}

uint64_t OwedStationDays::LatestMark() const
{
    LockGuard lock(m_lock);
    return m_nextMark - 1;
}

std::vector<OwedMark> OwedStationDays::Take() const
{
    LockGuard lock(m_lock);
    std::vector<OwedMark> taken;
    for (const auto& [stationDay, mark] : m_days) taken.push_back({stationDay, mark});
    return taken;
}

void OwedStationDays::Clear(const std::vector<OwedMark>& done)
{
    {
        LockGuard lock(m_lock);
        for (const OwedMark& owed : done) {
            const auto found = m_days.find(owed.stationDay);
            if (found != m_days.end() && found->second == owed.mark) m_days.erase(found);
        }
        m_unwritten = true;
    }
    // Called after the block has let go of m_lock, which Write takes itself.
    Write();
}

size_t OwedStationDays::Count() const
{
    LockGuard lock(m_lock);
    return m_days.size();
}

// Reads m_days and m_unread without locking, so the caller must hold m_lock. Lines that could not
// be read are written back word for word, after the others.
std::string OwedStationDays::Content() const
{
    std::string content;
    for (const auto& [stationDay, mark] : m_days)
        content += FormatOwedRecordLine({CalendarDayOf(stationDay.Start()), stationDay.stationKey}) + "\n";
    for (const std::string& line : m_unread) content += line + "\n";
    return content;
}

// A failed write stays due: the next Flush tries again. Its log line comes
// once, and one more when a write works again.
void OwedStationDays::Write()
{
    // Held for the whole write: two writers would share one temporary file, and older content
    // could replace newer. It is taken before m_lock, and m_lock is free during the disk work, so
    // Owe does not wait for it.
    LockGuard writing(m_writeLock);
    std::string content;
    {
        LockGuard lock(m_lock);
        content = Content();
        // Cleared together with taking the content. A new day owed during the file write sets it
        // again and is written by the next Flush.
        m_unwritten = false;
    }
    const bool written = ReplaceDurably(m_filePath, content);
    // Kept before locking and logging can change errno.
    const std::string reason = written ? std::string() : std::strerror(errno);
    LockGuard lock(m_lock);
    if (!written) m_unwritten = true;
    if (written == !m_writeFailing) return;
    m_writeFailing = !written;
    if (written)
        WriteErrorInfo(FormatSql(kWrittenAgainLog, m_filePath.c_str()));
    else
        WriteErrorInfo(FormatSql(kWriteFailedLog, m_filePath.c_str(), reason.c_str()));
}

void OwedStationDays::WriteBeforeExit()
{
    Flush();
    LockGuard lock(m_lock);
    // Still set after the Flush means that the write failed; the log is then the last place to
    // keep the days.
    if (!m_unwritten) return;
    WriteErrorInfo(FormatSql(kUnwrittenAtExitLog, m_filePath.c_str(), static_cast<unsigned long>(m_days.size())));
    for (const auto& [stationDay, mark] : m_days) {
        const std::string line = FormatOwedRecordLine({CalendarDayOf(stationDay.Start()), stationDay.stationKey});
        WriteErrorInfo(FormatSql(kOwedAtExitLog, line.c_str()));
    }
}

OwedStationDays* OwedRecord()
{
    return g_record.load(std::memory_order_acquire);
}

void OpenOwedRecord()
{
    g_ownedRecord = std::make_unique<OwedStationDays>(WorkingDirectory() + "/" + kOwedRecordPath);
    g_ownedRecord->Load();
    // Stored only after Load, with release order, so a thread that sees the pointer sees the
    // loaded days too.
    g_record.store(g_ownedRecord.get(), std::memory_order_release);
}

void CloseOwedRecord()
{
    // Withdrawn first, so that later callers of OwedRecord get null. A pointer fetched earlier
    // must be out of use by now, as the object is destroyed below.
    g_record.store(nullptr, std::memory_order_release);
    if (g_ownedRecord) g_ownedRecord->WriteBeforeExit();
    g_ownedRecord.reset();
}
