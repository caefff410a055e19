// The segment files of an append-only journal: a header that names the
// format, then records, each framed by its length and a CRC-32 of its bytes,
// so that a reader finds where a torn or damaged tail begins and reads
// nothing past it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr uint32_t kJournalSegmentFormat = 1;
// The header: eight bytes of magic, then the format as 4 bytes, little end first.
inline constexpr std::string_view kJournalSegmentMagic{"HUXINTK\n", 8};
inline constexpr size_t kJournalSegmentHeaderBytes = 12;
// A record longer than this is damage, not a record.
inline constexpr uint32_t kJournalRecordLimit = 16u << 20;

uint32_t Crc32(std::string_view bytes);

std::string JournalSegmentHeader();
// Length (4 bytes), CRC-32 of the payload (4 bytes), the payload.
std::string FrameJournalRecord(std::string_view payload);
// The same, appended to `out`.
void AppendJournalRecord(std::string& out, std::string_view payload);

struct JournalSegmentContent {
    enum class Header { valid, missing, otherFormat };
    Header header = Header::missing;
    // The format that the header names, when it names one.
    uint32_t format = 0;
    std::vector<std::string> records;
    // The bytes from the first record that does not read whole and intact
    // to the end of the file: a torn last write, or damage.
    size_t unreadBytes = 0;
};
JournalSegmentContent ReadJournalSegment(std::string_view bytes);

// Framed records one after the other, without a header: those that read
// whole and intact, up to the first that does not.
struct JournalRecords {
    std::vector<std::string> records;
    size_t unreadBytes = 0;
};
JournalRecords ReadJournalRecords(std::string_view bytes);
