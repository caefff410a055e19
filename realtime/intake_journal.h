// The intake journal: every batch that SaveRTDB accepts is appended to it
// before it is dispatched, and released once it is written (its cache
// writes and external statements committed, or its station-day owed in the
// record that the plug-in keeps on disk). At start, what an earlier run left
// unreleased is given back to be dispatched first.
//
// The host's thread only copies the batch's record into a buffer. A writer
// thread of the journal's own writes the buffer to the current segment file
// and syncs it at most kIntakeSyncIntervalMs after the first batch in it,
// so that a batch accepted that long before a kill or a crash is on disk.
// A segment whose batches are all released is removed: the journal's size
// follows the backlog.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/file_descriptor.h"
#include "base/mutex.h"
#include "realtime/intake_records.h"

inline constexpr const char* kIntakeJournalFolder = "SLData/intake";
inline constexpr uint32_t kIntakeSyncIntervalMs = 100;
// A segment is closed and a new one begun past this size, or past the
// smaller one once all it holds is released.
inline constexpr size_t kIntakeSegmentBytes = 4u << 20;
inline constexpr size_t kIntakeReleasedSegmentBytes = 64u << 10;

inline constexpr const char* kIntakeReplayLog =
    "SL323: the intake journal holds %lu batches that an earlier run did not write; they are written first";
inline constexpr const char* kIntakeTornTailLog =
    "SL323: the intake journal %s ends in %lu bytes that do not read as a record; they are skipped";
inline constexpr const char* kIntakeUnreadRecordsLog =
    "SL323: the intake journal %s holds %lu records that do not read as a batch; they are skipped";
inline constexpr const char* kIntakeOtherFormatLog =
    "SL323: the intake journal file %s is not of a format this plug-in reads; it is kept as %s";
inline constexpr const char* kIntakeUnwritableLog =
    "SL323: the intake journal in %s cannot be written (%s); batches are kept in memory only until it can";
inline constexpr const char* kIntakeWritableAgainLog = "SL323: the intake journal in %s can be written again";

class IntakeJournal {
public:
    // Without a folder nothing is kept on disk and the journal counts as
    // one that cannot be written (what a measurement compares with).
    explicit IntakeJournal(std::string folder = kIntakeJournalFolder);
    // Closes it, as Close does.
    ~IntakeJournal();
    IntakeJournal(const IntakeJournal&) = delete;
    IntakeJournal& operator=(const IntakeJournal&) = delete;

    // Reads what earlier runs left and starts the writer: the batches not
    // released, in the order they were accepted.
    std::vector<JournalledBatch> Open();
    // The batch's record joins the buffer that the writer writes next; the
    // batch's sequence number. Never waits on the disk.
    uint64_t Append(const HuxSampleBatch& batch);
    // Every batch below `firstPending` is written, except `unreleased`.
    void Release(uint64_t firstPending, std::set<uint64_t> unreleased);
    // Writes and syncs what is buffered, and returns once it is on disk;
    // false when the journal cannot be written.
    bool Sync();
    // Syncs, removes the segments that hold nothing unreleased, and stops
    // the writer. Appends after it are not written.
    void Close();

    bool Writable() const;
    // The last sequence that a sync has put on disk.
    uint64_t SyncedThrough() const;
    // The sequence that the next batch appended gets.
    uint64_t NextSequence() const;
    // Called on the writer thread after each sync that put batches on disk,
    // with SyncedThrough.
    void SetSyncObserverForTesting(std::function<void(uint64_t)> observer);

private:
    struct Segment {
        std::string path;
        uint64_t lastSequence = 0;
        size_t bytes = 0;
    };

    void RunWriter();
    // One write of the buffer and its sync; false when it did not reach the disk.
    bool WriteOut();
    bool WriteWithUnwritten(uint64_t through);
    void DropReleasedUnwritten();
    bool WriteToCurrentSegment(const std::string& bytes, uint64_t lastSequence);
    bool BeginSegment();
    // Full, or past the smaller size with all it holds released.
    bool SegmentDone(const Segment& segment) const;
    bool Releases(const Segment& segment) const;
    void RemoveReleasedSegments();
    void NoteWriteResult(bool written, int error);
    void ReadSegment(const std::string& path, IntakeReplayReader& reader);
    std::string SegmentPath(uint64_t number) const;

    const std::string m_folder;
    mutable Mutex m_lock;
    std::condition_variable m_wake;
    std::string m_buffer GUARDED_BY(m_lock);
    uint64_t m_nextSequence GUARDED_BY(m_lock) = 1;
    uint64_t m_bufferedThrough GUARDED_BY(m_lock) = 0;
    IntakeReleaseState m_release GUARDED_BY(m_lock);
    uint64_t m_syncRequests GUARDED_BY(m_lock) = 0;
    uint64_t m_syncsDone GUARDED_BY(m_lock) = 0;
    uint64_t m_syncedThrough GUARDED_BY(m_lock) = 0;
    bool m_writable GUARDED_BY(m_lock) = true;
    bool m_stopping GUARDED_BY(m_lock) = false;
    bool m_open GUARDED_BY(m_lock) = false;
    std::function<void(uint64_t)> m_syncObserver GUARDED_BY(m_lock);

    // The writer's own: the bytes it writes, then hands back as the next
    // buffer; the segment files, the current one last.
    std::string m_writing;
    // The batch records that failed writes held, framed, by sequence, until
    // a write puts them on disk or they are released.
    std::map<uint64_t, std::string> m_unwritten;
    std::deque<Segment> m_segments;
    std::unique_ptr<FileDescriptor> m_currentFd;
    uint64_t m_nextSegmentNumber = 1;
    bool m_writeFailing = false;
    std::thread m_writer;
};
