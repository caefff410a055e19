/*
 * Batches and release states are appended as framed records to a buffer in memory, which a single
 * writer thread swaps out, writes to numbered segment files and syncs. Open replays the old
 * segments before it starts that thread, so the segment list and the file descriptor need no lock:
 * they belong to the opening thread, then to the writer, then, after the join in Close, to the
 * closing thread. State shared between threads is guarded by m_lock, which is not held while a
 * file is written. Segments are removed oldest first, once the release state covers the last
 * sequence they may hold.
 */
#include "realtime/intake_journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <sys/stat.h>

#include "base/file_descriptor.h"
#include "base/journal_segment.h"
#include "base/private_file.h"
#include "core/sql_text.h"
#include "host/huxbase.h"

namespace {

constexpr const char* kSegmentSuffix = ".jnl";
constexpr const char* kUnreadSuffix = ".unread";
// Segment 12 becomes 00000012.jnl. The order of replay comes from the parsed number, so a number
// of more than eight digits still sorts rightly.
constexpr const char* kSegmentNameFormat = "%s/%08llu%s";

// The number of a segment file's name, or none for another file.
std::optional<uint64_t> SegmentNumber(const std::string& name, const char* suffix)
{
    const size_t suffixLength = std::strlen(suffix);
    // With the suffix .jnl, 00000012.jnl gives 12, while 00000012.jnl.unread has another ending
    // and gives none.
    if (name.size() <= suffixLength || name.compare(name.size() - suffixLength, suffixLength, suffix) != 0)
        return std::nullopt;
    const std::string digits = name.substr(0, name.size() - suffixLength);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return std::strtoull(digits.c_str(), nullptr, 10);
}

// The folder's segment files by number, and the highest number that any
// file of the journal's (an unread one too) has taken.
std::map<uint64_t, std::string> ListSegments(const std::string& folder, uint64_t& highestNumber)
{
    // readdir returns names in no set order. The map sorts them by number, which the replay needs
    // because the last release state read is the one that counts.
    std::map<uint64_t, std::string> segments;
    DIR* listing = opendir(folder.c_str());
    if (!listing) return segments;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (const std::optional<uint64_t> number = SegmentNumber(name, kSegmentSuffix)) {
            segments[*number] = folder + "/" + name;
            highestNumber = std::max(highestNumber, *number);
        } else if (const std::optional<uint64_t> unread =
                       SegmentNumber(name, (std::string(kSegmentSuffix) + kUnreadSuffix).c_str())) {
            // The number of a file set aside stays taken. A new segment with the same number, set
            // aside in its turn, would replace the kept file in the rename.
            highestNumber = std::max(highestNumber, *unread);
        }
    }
    closedir(listing);
    return segments;
}

bool MakePrivateFolder(const std::string& path)
{
    if (mkdir(path.c_str(), kPrivateFolderMode) == 0) return true;
    if (errno != EEXIST) return false;
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return true;
    // stat may have succeeded on something that is no folder, so errno is set here to give the
    // caller a reason to log.
    errno = ENOTDIR;
    return false;
}

// Makes the last two levels at most: for /a/b/SLData/intake it makes SLData and then intake, and
// /a/b must exist already.
bool MakeFolders(const std::string& folder)
{
    const size_t slash = folder.rfind('/');
    if (slash != std::string::npos && slash > 0 && !MakePrivateFolder(folder.substr(0, slash))) return false;
    return MakePrivateFolder(folder);
}

// A name added to or removed from a folder is durable only once the folder itself is synced. This
// is a best effort: a failure is not reported.
void SyncFolder(const std::string& folder)
{
    const FileDescriptor directory(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.valid()) fdatasync(directory.get());
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace

namespace {
// The log names the folder whole, wherever the host runs from.
std::string AbsolutePath(const std::string& path)
{
    if (path.empty() || path.front() == '/') return path;
    // Given a null buffer, getcwd allocates one of the size it needs, which has to be freed below.
    char* workDirectory = getcwd(nullptr, 0);
    if (!workDirectory) return path;
    const std::string absolute = std::string(workDirectory) + "/" + path;
    std::free(workDirectory);
    return absolute;
}
}  // namespace

// The path is fixed once, so a later change of the working directory does not move the journal.
IntakeJournal::IntakeJournal(std::string folder) : m_folder(AbsolutePath(folder)) {}

IntakeJournal::~IntakeJournal()
{
    Close();
}

std::vector<JournalledBatch> IntakeJournal::Open()
{
    // m_open stays false here and no writer is started: Append then only hands out numbers, Sync
    // returns false at once and Close has nothing to join.
    if (m_folder.empty()) {
        LockGuard lock(m_lock);
        m_writable = false;
        return {};
    }
    IntakeReplayReader reader;
    const bool folderMade = MakeFolders(m_folder);
    // Saved at once, since reading the segments below can overwrite errno.
    const int folderError = errno;
    uint64_t highestNumber = 0;
    for (const auto& [number, path] : ListSegments(m_folder, highestNumber)) ReadSegment(path, reader);
    // Only after the last segment, because a release state in a later segment can release batches
    // of an earlier one.
    IntakeReplay replay = reader.Finish();
    if (replay.unreadRecords > 0)
        WriteErrorInfo(
            FormatSql(kIntakeUnreadRecordsLog, m_folder.c_str(), static_cast<unsigned long>(replay.unreadRecords)));
    if (!replay.pending.empty())
        WriteErrorInfo(FormatSql(kIntakeReplayLog, static_cast<unsigned long>(replay.pending.size())));
    // Old segments are not appended to. With no current descriptor, the first write of this run
    // begins a segment under this number.
    m_nextSegmentNumber = highestNumber + 1;
    // Not fatal: BeginSegment tries to make the folders again.
    if (!folderMade) NoteWriteResult(false, folderError);
    {
        LockGuard lock(m_lock);
        // A release state never covers a sequence that this run hands out.
        m_nextSequence = std::max(replay.lastSequence + 1, replay.release.firstPending);
        // Everything below the next number counts as settled. If only a release state with
        // firstPending 58 was found and no batch, the next sequence is 58 and both marks start at
        // 57.
        m_bufferedThrough = m_nextSequence - 1;
        m_syncedThrough = m_bufferedThrough;
        m_release = std::move(replay.release);
        m_open = true;
    }
    // Started last: from here on the segment list and the descriptor are the writer's.
    m_writer = std::thread([this] { RunWriter(); });
    return std::move(replay.pending);
}

void IntakeJournal::ReadSegment(const std::string& path, IntakeReplayReader& reader)
{
    const std::string bytes = ReadWholeFile(path);
    const JournalSegmentContent content = ReadJournalSegment(bytes);
    if (content.header != JournalSegmentContent::Header::valid) {
        // A file cut before its header was written whole holds nothing.
        const size_t magicRead = std::min(bytes.size(), kJournalSegmentMagic.size());
        if (bytes.size() < kJournalSegmentHeaderBytes &&
            std::string_view(bytes).substr(0, magicRead) == kJournalSegmentMagic.substr(0, magicRead)) {
            std::remove(path.c_str());
            return;
        }
        // The file kept aside does not enter m_segments, so RemoveReleasedSegments leaves it
        // alone.
        const std::string kept = path + kUnreadSuffix;
        std::rename(path.c_str(), kept.c_str());
        WriteErrorInfo(FormatSql(kIntakeOtherFormatLog, path.c_str(), kept.c_str()));
        return;
    }
    for (const std::string& record : content.records) reader.Read(record);
    if (content.unreadBytes > 0)
        WriteErrorInfo(FormatSql(kIntakeTornTailLog, path.c_str(), static_cast<unsigned long>(content.unreadBytes)));
    const uint64_t lastSequence = m_segments.empty() ? 0 : m_segments.back().lastSequence;
    // The mark is the highest sequence of all segments read so far, so it does not fall from one
    // segment to the next. A segment without a batch takes over the mark of the one before it.
    m_segments.push_back({path, std::max(lastSequence, reader.LastSequence()), bytes.size()});
}

uint64_t IntakeJournal::Append(const HuxSampleBatch& batch)
{
    LockGuard lock(m_lock);
    // The number is taken and the record appended under one lock, so the records lie in the buffer
    // in sequence order.
    const uint64_t sequence = m_nextSequence++;
    if (m_open && !m_stopping) AppendJournalRecord(m_buffer, BatchRecord(sequence, batch));
    m_bufferedThrough = sequence;
    return sequence;
}

void IntakeJournal::Release(uint64_t firstPending, std::set<uint64_t> unreleased)
{
    LockGuard lock(m_lock);
    // An unchanged state adds no record, so repeated calls do not make the journal grow.
    if (firstPending == m_release.firstPending && unreleased == m_release.unreleased) return;
    m_release.firstPending = firstPending;
    m_release.unreleased = std::move(unreleased);
    // The whole state is recorded, not the change, as a replay uses only the last one.
    if (m_open && !m_stopping) AppendJournalRecord(m_buffer, ReleaseRecord(m_release));
}

bool IntakeJournal::Sync()
{
    MutexUniqueLock lock(m_lock);
    if (!m_open || m_stopping) return m_writable;
    // Each call takes a ticket. A pass that swapped the buffer at ticket 4 finishes with
    // m_syncsDone at 4, so a caller with ticket 5 waits for the next pass, which is sure to
    // include what was buffered before the call.
    const uint64_t request = ++m_syncRequests;
    m_wake.notify_all();
    while (m_syncsDone < request) m_wake.wait(lock.native());
    // The result of the last pass that had something to write; a pass with nothing to write leaves
    // it unchanged.
    return m_writable;
}

void IntakeJournal::Close()
{
    {
        LockGuard lock(m_lock);
        // A second call, such as the destructor's after an explicit Close, ends here and does not
        // join twice.
        if (!m_open || m_stopping) return;
        m_stopping = true;
    }
    m_wake.notify_all();
    // Joined without m_lock, which the writer needs in order to see m_stopping.
    m_writer.join();
    // The writer has ended: what it owned is this thread's now.
    WriteOut();
    // With no current descriptor, RemoveReleasedSegments may remove the last segment too.
    m_currentFd.reset();
    RemoveReleasedSegments();
    LockGuard lock(m_lock);
    m_open = false;
}

bool IntakeJournal::Writable() const
{
    LockGuard lock(m_lock);
    return m_writable;
}

uint64_t IntakeJournal::SyncedThrough() const
{
    LockGuard lock(m_lock);
    return m_syncedThrough;
}

uint64_t IntakeJournal::NextSequence() const
{
    LockGuard lock(m_lock);
    return m_nextSequence;
}

void IntakeJournal::SetSyncObserverForTesting(std::function<void(uint64_t)> observer)
{
    LockGuard lock(m_lock);
    m_syncObserver = std::move(observer);
}

void IntakeJournal::RunWriter()
{
    for (;;) {
        {
            MutexUniqueLock lock(m_lock);
            const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(kIntakeSyncIntervalMs);
            // Wakes early for a stop or a new Sync ticket, otherwise after the interval. The loop
            // also covers wake-ups meant for a waiting Sync, which shares this condition variable.
            while (!m_stopping && m_syncsDone == m_syncRequests && std::chrono::steady_clock::now() < due)
                m_wake.wait_until(lock.native(), due);
            // Tickets still open are served by the WriteOut that Close runs after the join.
            if (m_stopping) return;
        }
        WriteOut();
    }
}

bool IntakeJournal::WriteOut()
{
    uint64_t through = 0;
    uint64_t request = 0;
    {
        // The buffer handed back keeps its capacity: an append on the host's
        // thread seldom grows it.
        LockGuard lock(m_lock);
        // m_writing was cleared at the end of the last pass, so appends go on into an empty
        // buffer. The two marks are read under the same lock and so describe exactly the bytes
        // taken.
        m_writing.swap(m_buffer);
        through = m_bufferedThrough;
        request = m_syncRequests;
    }
    const bool written = WriteWithUnwritten(through);
    m_writing.clear();
    std::function<void(uint64_t)> observer;
    {
        LockGuard lock(m_lock);
        if (written && through > m_syncedThrough) {
            m_syncedThrough = through;
            // Copied under the lock and called outside it, so that an observer can use the
            // journal's locking getters.
            observer = m_syncObserver;
        }
    }
    // Before a Sync that asked for this one returns.
    if (observer) observer(through);
    {
        LockGuard lock(m_lock);
        // A failed pass counts as done too, otherwise Sync would wait for as long as the disk
        // fails; it learns of the failure from m_writable.
        m_syncsDone = std::max(m_syncsDone, request);
    }
    m_wake.notify_all();
    RemoveReleasedSegments();
    return written;
}

// Batches that a failed write did not put on disk go first once one works,
// so that a journal back from a full disk holds every batch not released.
bool IntakeJournal::WriteWithUnwritten(uint64_t through)
{
    DropReleasedUnwritten();
    if (m_writing.empty() && m_unwritten.empty()) return true;
    std::string withUnwritten;
    // The map gives them in sequence order, and they are all older than the batches in m_writing.
    for (const auto& [sequence, record] : m_unwritten) withUnwritten += record;
    const bool written = WriteToCurrentSegment(m_unwritten.empty() ? m_writing : withUnwritten + m_writing, through);
    if (written) {
        m_unwritten.clear();
        return true;
    }
    // Only batch records are kept for the next try. Release records can be dropped, because a
    // failed write leaves no current segment and the next one begins with the release state of
    // that time.
    for (const std::string& record : ReadJournalRecords(m_writing).records) {
        if (const std::optional<uint64_t> sequence = BatchRecordSequence(record))
            m_unwritten[*sequence] = FrameJournalRecord(record);
    }
    return false;
}

void IntakeJournal::DropReleasedUnwritten()
{
    LockGuard lock(m_lock);
    // The lambda carries its own annotation because the thread safety analysis does not take over
    // the lock held around it.
    std::erase_if(m_unwritten, [&](const auto& entry) REQUIRES(m_lock) { return m_release.Released(entry.first); });
}

bool IntakeJournal::WriteToCurrentSegment(const std::string& bytes, uint64_t lastSequence)
{
    if (m_currentFd && SegmentDone(m_segments.back())) m_currentFd.reset();
    if (!m_currentFd && !BeginSegment()) return false;
    Segment& current = m_segments.back();
    const bool written = WriteAll(m_currentFd->get(), bytes) && fdatasync(m_currentFd->get()) == 0;
    // Read before any other call can change errno.
    const int error = errno;
    current.bytes += bytes.size();
    // Raised after a failed write as well: some of the batches may be in the file, so it stays
    // until they are released.
    current.lastSequence = std::max(current.lastSequence, lastSequence);
    // A segment that a write tore is not written to again.
    if (!written) m_currentFd.reset();
    NoteWriteResult(written, error);
    return written;
}

bool IntakeJournal::SegmentDone(const Segment& segment) const
{
    if (segment.bytes >= kIntakeSegmentBytes) return true;
    // A segment of 70 KiB is closed once all its batches are released, so that it can be removed;
    // with one batch pending it is filled on up to 4 MiB.
    return segment.bytes >= kIntakeReleasedSegmentBytes && Releases(segment);
}

// Judged by the segment's last sequence alone. With last sequence 40, firstPending 50 and 45
// unreleased it is released; with 30 unreleased it is not, even if batch 30 lies in an earlier
// segment.
bool IntakeJournal::Releases(const Segment& segment) const
{
    LockGuard lock(m_lock);
    return segment.lastSequence < m_release.firstPending &&
           (m_release.unreleased.empty() || *m_release.unreleased.begin() > segment.lastSequence);
}

// A new segment begins with the release state, so that it stands without
// the segments before it once they are removed.
bool IntakeJournal::BeginSegment()
{
    if (!MakeFolders(m_folder)) {
        NoteWriteResult(false, errno);
        return false;
    }
    // A number is used up even when the open fails, and O_EXCL refuses an existing file instead of
    // writing into it.
    const std::string path = SegmentPath(m_nextSegmentNumber++);
    auto made = std::make_unique<FileDescriptor>(
        open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, kPrivateFileMode));
    if (!made->valid()) {
        NoteWriteResult(false, errno);
        return false;
    }
    std::string head = JournalSegmentHeader();
    {
        LockGuard lock(m_lock);
        AppendJournalRecord(head, ReleaseRecord(m_release));
    }
    const uint64_t lastSequence = m_segments.empty() ? 0 : m_segments.back().lastSequence;
    // Listed before the head is written, so that a file torn at its head is still removed later.
    m_segments.push_back({path, lastSequence, 0});
    if (!WriteAll(made->get(), head)) {
        NoteWriteResult(false, errno);
        m_segments.back().bytes = head.size();
        return false;
    }
    m_segments.back().bytes = head.size();
    SyncFolder(m_folder);
    m_currentFd = std::move(made);
    return true;
}

void IntakeJournal::RemoveReleasedSegments()
{
    bool removed = false;
    // Stops at the first segment that is not released, so no gap arises in the list. The segment
    // being written to stays, whatever its state.
    while (!m_segments.empty() && (m_segments.size() > 1 || !m_currentFd) && Releases(m_segments.front())) {
        std::remove(m_segments.front().path.c_str());
        m_segments.pop_front();
        removed = true;
    }
    if (removed) SyncFolder(m_folder);
}

void IntakeJournal::NoteWriteResult(bool written, int error)
{
    {
        LockGuard lock(m_lock);
        m_writable = written;
    }
    // Only a change is logged: a hundred failed writes in a row give one line, and the first that
    // works gives another.
    if (written == !m_writeFailing) return;
    m_writeFailing = !written;
    if (written)
        WriteErrorInfo(FormatSql(kIntakeWritableAgainLog, m_folder.c_str()));
    else
        WriteErrorInfo(FormatSql(kIntakeUnwritableLog, m_folder.c_str(), std::strerror(error)));
}

std::string IntakeJournal::SegmentPath(uint64_t number) const
{
    return FormatSql(kSegmentNameFormat, m_folder.c_str(), static_cast<unsigned long long>(number), kSegmentSuffix);
}
