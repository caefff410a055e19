#include "base/journal_segment.h"

#include <array>

namespace {

constexpr uint32_t kCrcPolynomial = 0xEDB88320u;
constexpr size_t kFrameBytes = 8;

constexpr std::array<uint32_t, 256> MakeCrcTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? kCrcPolynomial ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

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
    for (const char byte : bytes) c = kCrcTable[(c ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (c >> 8);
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
    size_t at = kJournalSegmentHeaderBytes;
    while (at + kFrameBytes <= bytes.size()) {
        const uint32_t length = ReadUint32(bytes, at);
        if (length > kJournalRecordLimit || at + kFrameBytes + length > bytes.size()) break;
        const std::string_view payload = bytes.substr(at + kFrameBytes, length);
        if (Crc32(payload) != ReadUint32(bytes, at + 4)) break;
        content.records.emplace_back(payload);
        at += kFrameBytes + length;
    }
    content.unreadBytes = bytes.size() - at;
    return content;
}
