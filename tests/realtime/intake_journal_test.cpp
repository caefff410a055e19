// The intake journal on its own: what it gives back at the next open after
// a run that did not release everything, after a torn or damaged tail, a
// file of another format, and a folder that cannot be written; and that it
// keeps only the backlog on disk.
#include "realtime/intake_journal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "base/journal_segment.h"
#include "host/sample_batch_bytes.h"
#include "tests/support/files.h"
#include "tests/support/full_file_system.h"
#include "tests/support/host_log.h"
#include "tests/support/samples.h"
#include "tests/support/work_dir.h"

namespace {

namespace fs = std::filesystem;
using huxtest::HostLogLinesWith;

constexpr int kSensor = 120401;

// Gives a batch of one sample. The minute is added as a span to midnight of 2010-06-01, so values
// past 59 are fine: 60 gives 01:00. With a single sample each, these batches all take the same
// number of bytes in a record, which the damage and size tests below count on.
std::unique_ptr<OwnedSampleBatch> Batch(int rtuId, int minute, float value)
{
    return huxtest::MakeBatch(
        rtuId,
        {huxtest::MakeSample(kSensor, CDateTime(2010, 6, 1, 0, 0, 0) + CDateTimeSpan(0, 0, minute, 0), value, 0, 1)});
}

TEST(JournalRecordChecksum, IsTheStandardCrc32)
{
    // The run of 0xff bytes has the top bit set throughout, so a checksum that treats char as
    // signed would show up here and not in the plain text cases.
    const struct {
        std::string bytes;
        uint32_t crc;
    } cases[] = {
        {"", 0u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
        {std::string(1000, '\xff'), 0xE0533230u},
    };
    for (const auto& c : cases) EXPECT_EQ(Crc32(c.bytes), c.crc) << c.bytes.size() << " bytes";
}

class IntakeJournalTest : public huxtest::WorkDirTest {
protected:
    std::string Folder() const { return PathIn(kIntakeJournalFolder); }

    // Full paths of everything in the journal folder, whatever the file is called, so a file set
    // aside as ".unread" counts too. A folder not yet made gives an empty list. The sort is needed
    // because a directory iterator promises no order.
    std::vector<std::string> Segments() const
    {
        std::vector<std::string> found;
        if (!fs::exists(Folder())) return found;
        for (const fs::directory_entry& entry : fs::directory_iterator(Folder()))
            found.push_back(entry.path().string());
        std::sort(found.begin(), found.end());
        return found;
    }

    size_t FolderBytes() const
    {
        size_t bytes = 0;
        for (const std::string& path : Segments()) bytes += fs::file_size(path);
        return bytes;
    }

    // A run that accepted the batches and released those below `firstPending`.
    void RunAccepting(int count, uint64_t firstPending, std::set<uint64_t> unreleased = {})
    {
        // The journal lives only in this helper, so its files are left to the next one a test
        // opens. In a fresh folder the sequences start at 1 while the values start at 0: batch i
        // has sequence i + 1, minute 5 * i and value i. A firstPending of 1 therefore releases
        // nothing, and count + 1 releases everything except the sequences in unreleased.
        IntakeJournal journal;
        // Nothing may be pending from before, so a test that calls this twice has to clear the
        // folder in between.
        EXPECT_TRUE(journal.Open().empty());
        for (int i = 0; i < count; ++i) journal.Append(Batch(1204, 5 * i, static_cast<float>(i))->batch());
        journal.Release(firstPending, std::move(unreleased));
    }

    // The values of what the next open gives back, in order.
    static std::vector<float> GivenBack(IntakeJournal& journal)
    {
        // Opens the journal itself, so the caller passes one that is not open yet. The value of
        // the first sample is enough to tell the batches of RunAccepting apart.
        std::vector<float> values;
        for (const JournalledBatch& journalled : journal.Open())
            values.push_back(SampleAt(journalled.batch->batch(), 0).value);
        return values;
    }
};

TEST_F(IntakeJournalTest, WhatWasNotReleasedComesBackInOrderWithItsReadings)
{
    // Sequences 1 and 2 are released; 3, 4 and 5 stay, with the values 2, 3 and 4.
    RunAccepting(5, 3);
    IntakeJournal journal;
    const std::vector<JournalledBatch> back = journal.Open();
    ASSERT_EQ(back.size(), 3u);
    for (size_t i = 0; i < back.size(); ++i) {
        // Rebuilds what RunAccepting appended: back[0] is the third batch, with sequence 3, minute
        // 10 and value 2.
        const std::unique_ptr<OwnedSampleBatch> accepted =
            Batch(1204, 5 * static_cast<int>(i + 2), static_cast<float>(i + 2));
        EXPECT_EQ(back[i].sequence, i + 3);
        // Comparing the serialized bytes covers the batch as a whole, not just the value that
        // GivenBack looks at.
        EXPECT_EQ(SampleBatchBytes(back[i].batch->batch()), SampleBatchBytes(accepted->batch()));
    }
    EXPECT_EQ(HostLogLinesWith("SL323: the intake journal holds 3 batches that an earlier run did not write; "
                               "they are written first")
                  .size(),
              1u);
    // Release goes by sequence, so a number used again for a new batch could not be told from one
    // given back.
    EXPECT_GT(journal.Append(Batch(1204, 60, 9.0f)->batch()), 5u) << "a new batch follows those given back";
}

TEST_F(IntakeJournalTest, ABatchHeldBelowTheReleasedOnesComesBack)
{
    // Everything below 6 is released except sequence 2, whose value is 1. A single lower limit
    // could not express this, hence the separate set of held sequences.
    RunAccepting(5, 6, {2});
    IntakeJournal journal;
    EXPECT_EQ(GivenBack(journal), std::vector<float>{1.0f});
}

TEST_F(IntakeJournalTest, EverythingReleasedLeavesNoSegmentBehind)
{
    RunAccepting(5, 6);
    EXPECT_TRUE(Segments().empty());
    IntakeJournal journal;
    EXPECT_TRUE(journal.Open().empty());
    // The text is the common beginning of the journal's log lines, so this also rules out a
    // message about zero batches.
    EXPECT_TRUE(HostLogLinesWith("SL323: the intake journal").empty());
}

TEST_F(IntakeJournalTest, FilesAreTheOwnersOnly)
{
    // Releasing below 1 releases nothing, which keeps a segment on disk to look at.
    RunAccepting(2, 1);
    ASSERT_EQ(Segments().size(), 1u);
    struct stat info {};
    ASSERT_EQ(stat(Segments()[0].c_str(), &info), 0);
    // The mask removes the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(Folder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// Cut inside the last record, and a byte of the middle one changed: what
// reads whole comes back, the rest is skipped with one line.
TEST_F(IntakeJournalTest, ATornOrDamagedTailIsSkippedWithOneLine)
{
    // The change is made to the bytes of a closed segment holding three records of equal size;
    // back lists the values that must survive it.
    struct Damage {
        const char* name;
        void (*apply)(std::string& bytes, size_t recordBytes);
        std::vector<float> back;
    };
    // The first case cuts 7 bytes off the third record, so two batches remain. The second flips
    // one bit 20 bytes into the second record. The third is still whole there but is not given
    // back either: reading ends at the first record that fails.
    const Damage cases[] = {
        {"torn", [](std::string& bytes, size_t) { bytes.resize(bytes.size() - 7); }, {0.0f, 1.0f}},
        {"damaged",
         [](std::string& bytes, size_t recordBytes) { bytes[bytes.size() - 2 * recordBytes + 20] ^= 0x40; },
         {0.0f}},
    };
    for (const Damage& damage : cases) {
        SCOPED_TRACE(damage.name);
        // Each case needs an empty folder, since RunAccepting expects nothing pending, and an
        // empty log, since the lines are counted per case.
        fs::remove_all(Folder());
        huxtest::WriteFile(PathIn("huxhost.log"), "");
        RunAccepting(3, 1);
        ASSERT_EQ(Segments().size(), 1u);
        const std::string path = Segments()[0];
        std::string bytes = huxtest::ReadFile(path);
        // Sequence, time and value do not alter the size, so any batch of one sample serves to
        // measure a record.
        const size_t recordBytes = FrameJournalRecord(BatchRecord(1, Batch(1204, 0, 0.0f)->batch())).size();
        const size_t sizeBefore = bytes.size();
        damage.apply(bytes, recordBytes);
        huxtest::WriteFile(path, bytes);

        IntakeJournal journal;
        EXPECT_EQ(GivenBack(journal), damage.back);
        // From the changed size, take away the part that still reads. With S bytes before and R
        // per record, the torn case gives (S - 7) - (S - R) = R - 7, and the damaged one S - (S -
        // 2R) = 2R.
        const size_t skipped = bytes.size() - (sizeBefore - (3 - damage.back.size()) * recordBytes);
        EXPECT_EQ(HostLogLinesWith("SL323: the intake journal " + path + " ends in " + std::to_string(skipped) +
                                   " bytes that do not read as a record; they are skipped")
                      .size(),
                  1u);
    }
}

TEST_F(IntakeJournalTest, AFileOfAnotherFormatIsKeptAsItIsAndNotRead)
{
    ASSERT_TRUE(fs::create_directories(Folder()));
    const std::string path = Folder() + "/00000001.jnl";
    std::string header(kJournalSegmentMagic);
    // The length is given explicitly because the literal contains zero bytes, at which a plain
    // conversion to std::string would stop.
    header += std::string("\x02\0\0\0", 4);
    // The record behind the header is framed as usual, so it is the header that makes the journal
    // refuse the file.
    huxtest::WriteFile(path, header + FrameJournalRecord("whatever a later format holds"));
    IntakeJournal journal;
    EXPECT_TRUE(journal.Open().empty());
    EXPECT_TRUE(fs::exists(path + ".unread"));
    EXPECT_EQ(HostLogLinesWith("SL323: the intake journal file " + path +
                               " is not of a format this plug-in reads; it is kept as " + path + ".unread")
                  .size(),
              1u);
    journal.Append(Batch(1204, 0, 1.0f)->batch());
    ASSERT_TRUE(journal.Sync());
    // Setting the old file aside does not stop the journal: the renamed file and the newly written
    // segment make two.
    EXPECT_EQ(Segments().size(), 2u) << "a new segment of its own beside the kept one";
}

// Bytes of a segment in the journal's first format, laid out by hand: a
// release record, two batches, a release of the first. A plug-in that reads
// the journal differently still gives the second batch back whole.
constexpr const char* kFirstFormatSegment =
    "485558494e544b0a0100000011000000620cacf9520100000000000000000000000000000051000000428699f5420100"
    "000000000000b4040000000000000000000040b1e340000000000100000051d601000000000000000000010000000000"
    "00000000000040b1e34000000000000000000000a03f0000000000000000810000004182501b420200000000000000b4"
    "040000000000001cc7711c40b1e340000000000200000051d60100000000000000000001000000000000001cc7711c40"
    "b1e34000000000000000000000c03f000000000000000052d60100000000000000000001000000000000001cc7711c40"
    "b1e34000000000000000000000224100000000000000001100000090b864d05202000000000000000000000000000000";

std::string FromHex(const std::string& hex)
{
    // Two digits make one byte; the condition i + 1 < size leaves out an unpaired last digit.
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

TEST_F(IntakeJournalTest, ASegmentOfTheFirstFormatIsReadAsItWasWritten)
{
    ASSERT_TRUE(fs::create_directories(Folder()));
    // The other tests read what the current code has just written, so they would still pass if
    // writer and reader changed together. These fixed bytes would not.
    huxtest::WriteFile(Folder() + "/00000001.jnl", FromHex(kFirstFormatSegment));
    IntakeJournal journal;
    const std::vector<JournalledBatch> back = journal.Open();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].sequence, 2u);
    const HuxSampleBatch& batch = back[0].batch->batch();
    EXPECT_EQ(batch.rtuId, 1204);
    EXPECT_EQ(batch.kind, 0);
    ASSERT_EQ(SampleCount(batch), 2);
    const struct {
        int sensorId;
        float value;
    } expected[] = {{120401, 1.5f}, {120402, 10.125f}};
    // 1.5 and 10.125 are exact in binary, so the floats can be compared for equality.
    for (int i = 0; i < 2; ++i) {
        const HuxSample& sample = SampleAt(batch, i);
        EXPECT_EQ(sample.sensorId, expected[i].sensorId);
        EXPECT_EQ(sample.value, expected[i].value);
        EXPECT_EQ(sample.flagWord, 1);
        EXPECT_EQ(sample.stateWord, 0);
        EXPECT_EQ(sample.time.Format("%Y-%m-%d %H:%M:%S"), "2010-06-01 00:05:00");
    }
    // Numbering goes on after the highest sequence found in the old segment.
    EXPECT_GT(journal.Append(Batch(1204, 10, 1.0f)->batch()), 2u);
}

// A folder that cannot be written is said once; the journal goes on without
// it, and says so once more when it can write again.
TEST_F(IntakeJournalTest, AFolderThatCannotBeWrittenIsLoggedOnceAndItsEndOnce)
{
    ASSERT_TRUE(fs::create_directories(PathIn("SLData")));
    // A regular file takes the place of the folder, so opening anything beneath it fails with "Not
    // a directory". Unlike permission bits, this also stops root.
    huxtest::WriteFile(Folder(), "not a folder");
    IntakeJournal journal;
    EXPECT_TRUE(journal.Open().empty());
    for (int i = 0; i < 3; ++i) {
        journal.Append(Batch(1204, 5 * i, 1.0f)->batch());
        EXPECT_FALSE(journal.Sync());
    }
    EXPECT_EQ(HostLogLinesWith("SL323: the intake journal in " + Folder() +
                               " cannot be written (Not a directory); batches are kept in memory only until it can")
                  .size(),
              1u);
    // With the file out of the way, the next append and sync have to create the folder themselves.
    fs::remove(Folder());
    journal.Append(Batch(1204, 20, 1.0f)->batch());
    EXPECT_TRUE(journal.Sync());
    EXPECT_EQ(HostLogLinesWith("SL323: the intake journal in " + Folder() + " can be written again").size(), 1u);
}

TEST_F(IntakeJournalTest, AFullFileSystemIsLoggedOnceAndItsEndOnce)
{
    // The folder has to exist first because the small file system is mounted on it.
    ASSERT_TRUE(fs::create_directories(Folder()));
    huxtest::FullFileSystem disk(Folder(), 1u << 20);
    if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here (only root may)";
    IntakeJournal journal;
    journal.Open();
    disk.Fill();
    std::vector<uint64_t> refused;
    for (int i = 0; i < 3; ++i) {
        // Append hands out a sequence even while the disk is full; the batch stays in memory, and
        // it is Sync that reports the failure.
        refused.push_back(journal.Append(Batch(1204, 5 * i, static_cast<float>(i))->batch()));
        EXPECT_FALSE(journal.Sync());
    }
    // The first is written meanwhile: it need not reach the disk any more.
    journal.Release(refused[1], {});
    disk.Free();
    const uint64_t last = journal.Append(Batch(1204, 20, 3.0f)->batch());
    EXPECT_TRUE(journal.Sync());
    // Reaching the last sequence means the refused batches were written along with the new one.
    EXPECT_EQ(journal.SyncedThrough(), last);
    EXPECT_EQ(
        HostLogLinesWith("SL323: the intake journal in " + Folder() +
                         " cannot be written (No space left on device); batches are kept in memory only until it can")
            .size(),
        1u);
    EXPECT_EQ(HostLogLinesWith("SL323: the intake journal in " + Folder() + " can be written again").size(), 1u);
    // This journal is still in scope, so it is closed before another one opens the same folder.
    journal.Close();
    IntakeJournal nextRun;
    // Value 0 was released while the disk was full. Values 1 and 2 come from the refused appends,
    // and 3 from the one made after space was freed.
    EXPECT_EQ(GivenBack(nextRun), (std::vector<float>{1.0f, 2.0f, 3.0f}))
        << "what the full disk refused and was not released is on disk now";
}

// Batches released as they are written: the folder holds about one small
// segment, however many went through.
TEST_F(IntakeJournalTest, ItsSizeFollowsTheBacklog)
{
    IntakeJournal journal;
    journal.Open();
    uint64_t last = 0;
    for (int round = 0; round < 200; ++round) {
        for (int i = 0; i < 100; ++i) last = journal.Append(Batch(1204, i, 1.0f)->batch());
        // The limit is exclusive, so last + 1 releases everything appended so far and leaves no
        // backlog after each round.
        journal.Release(last + 1, {});
        ASSERT_TRUE(journal.Sync());
    }
    // Makes sure the test says something: the 20000 batches must amount to more than eight small
    // segments, or the limit below would hold even if nothing were ever removed. In a fresh
    // folder, last is also the number of batches.
    EXPECT_GT(last * FrameJournalRecord(BatchRecord(1, Batch(1204, 0, 0.0f)->batch())).size(),
              8 * kIntakeReleasedSegmentBytes);
    EXPECT_LT(FolderBytes(), 2 * kIntakeReleasedSegmentBytes);
}

TEST_F(IntakeJournalTest, ASyncIsReportedWithTheLastBatchItCovers)
{
    IntakeJournal journal;
    journal.Open();
    std::atomic<uint64_t> reported{0};
    journal.SetSyncObserverForTesting([&](uint64_t through) { reported = through; });
    const uint64_t sequence = journal.Append(Batch(1204, 0, 1.0f)->batch());
    ASSERT_TRUE(journal.Sync());
    // Read right after Sync returns, so the observer must have been called by then.
    EXPECT_EQ(reported.load(), sequence);
    EXPECT_EQ(journal.SyncedThrough(), sequence);
}

}  // namespace
