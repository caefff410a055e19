/*
 * Writes and reads journal records framed by length and CRC-32, with integers stored little end
 * first whatever the machine's byte order. Reading walks the frames from the front and stops at
 * the first whose length or checksum does not hold, because the place of the next frame follows
 * only from a length that can be relied on. ReadJournalSegment checks the header, then hands the
 * bytes after it to ReadJournalRecords.
 */
#include "base/journal_segment.h"

#include <array>

namespace {

constexpr uint32_t kCrcPolynomial = 0xEDB88320u;
constexpr size_t kFrameBytes = 8;

// Eight tables, so that the checksum takes eight bytes a step (slicing by
// eight): the same CRC-32 as a byte at a time, several times faster.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

constexpr CrcTables MakeCrcTables()
{
    CrcTables tables{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? kCrcPolynomial ^ (c >> 1) : c >> 1;
        tables[0][n] = c;
    }
    for (uint32_t n = 0; n < 256; ++n) {
        // Table t gives the effect of a byte with t zero bytes after it, so each table is derived
        // from the one before and table 0 must be complete first.
        for (size_t t = 1; t < 8; ++t) tables[t][n] = (tables[t - 1][n] >> 8) ^ tables[0][tables[t - 1][n] & 0xFF];
    }
    return tables;
}

constexpr CrcTables kCrcTables = MakeCrcTables();

uint32_t ByteAt(std::string_view bytes, size_t at)
{
    return static_cast<unsigned char>(bytes[at]);
}

void AppendUint32(std::string& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

uint32_t ReadUint32(std::string_view bytes, size_t at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

}  // namespace

uint32_t Crc32(std::string_view bytes)
{
    uint32_t c = 0xFFFFFFFFu;
    size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        // The running checksum is mixed into the first four bytes alone. The first byte has seven
        // more after it in this step, so it goes through table 7, and the last goes through table
        // 0.
        const uint32_t low = c ^ (ByteAt(bytes, at) | ByteAt(bytes, at + 1) << 8 | ByteAt(bytes, at + 2) << 16 |
                                  ByteAt(bytes, at + 3) << 24);
        c = kCrcTables[7][low & 0xFF] ^ kCrcTables[6][(low >> 8) & 0xFF] ^ kCrcTables[5][(low >> 16) & 0xFF] ^
            kCrcTables[4][low >> 24] ^ kCrcTables[3][ByteAt(bytes, at + 4)] ^ kCrcTables[2][ByteAt(bytes, at + 5)] ^
            kCrcTables[1][ByteAt(bytes, at + 6)] ^ kCrcTables[0][ByteAt(bytes, at + 7)];
    }
    // Up to seven bytes remain for the byte-wise form: 20 bytes take two steps of eight and four
    // of these.
    for (; at < bytes.size(); ++at) c = kCrcTables[0][(c ^ ByteAt(bytes, at)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::string JournalSegmentHeader()
{
    std::string header(kJournalSegmentMagic);
    AppendUint32(header, kJournalSegmentFormat);
    return header;
}

std::string FrameJournalRecord(std::string_view payload)
{
    std::string framed;
    framed.reserve(kFrameBytes + payload.size());
    AppendJournalRecord(framed, payload);
    return framed;
}

void AppendJournalRecord(std::string& out, std::string_view payload)
{
    AppendUint32(out, static_cast<uint32_t>(payload.size()));
    AppendUint32(out, Crc32(payload));
    out += payload;
}

JournalSegmentContent ReadJournalSegment(std::string_view bytes)
{
    JournalSegmentContent content;
    if (bytes.size() < kJournalSegmentHeaderBytes ||
        bytes.substr(0, kJournalSegmentMagic.size()) != kJournalSegmentMagic) {
        // The header stays at its default, missing, and the whole input counts as unread, an empty
        // file giving 0.
        content.unreadBytes = bytes.size();
        return content;
    }
    content.format = ReadUint32(bytes, kJournalSegmentMagic.size());
    if (content.format != kJournalSegmentFormat) {
        content.header = JournalSegmentContent::Header::otherFormat;
        content.unreadBytes = bytes.size() - kJournalSegmentHeaderBytes;
        return content;
    }
    content.header = JournalSegmentContent::Header::valid;
    JournalRecords read = ReadJournalRecords(bytes.substr(kJournalSegmentHeaderBytes));
    content.records = std::move(read.records);
    content.unreadBytes = read.unreadBytes;
    return content;
}

JournalRecords ReadJournalRecords(std::string_view bytes)
{
    JournalRecords read;
    size_t at = 0;
    while (at + kFrameBytes <= bytes.size()) {
        const uint32_t length = ReadUint32(bytes, at);
        // Both tests come before substr, which would silently shorten a payload that runs past the
        // end. A length of 5 needs 13 bytes from the start of the frame.
        if (length > kJournalRecordLimit || at + kFrameBytes + length > bytes.size()) break;
        const std::string_view payload = bytes.substr(at + kFrameBytes, length);
        if (Crc32(payload) != ReadUint32(bytes, at + 4)) break;
        read.records.emplace_back(payload);
        at += kFrameBytes + length;
    }
    // After a break, the position is still the start of the frame that failed, so its length and
    // checksum count as unread too.
    read.unreadBytes = bytes.size() - at;
    return read;
}
