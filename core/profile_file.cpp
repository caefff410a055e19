/*
 * Reads and edits initialisation files by loading the whole file, splitting it into lines and
 * locating a section as a range of line indexes. Readers take values out of that range; editors
 * change the lines in memory and write all of them back, so text outside the edit survives.
 * Appending is the exception: it looks only at the file's size and last byte and adds its text at
 * the end. No state is kept between calls, so each read works on the file as it is then.
 */
#include "core/profile_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "base/file_descriptor.h"

namespace {

constexpr const char* kBlanks = " \t\r\n\v\f";
constexpr mode_t kProfileFileMode = 0600;
// Editors write a UTF-8 byte-order mark at the start of the file; it belongs
// to no line, or it would hide the first section's header.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The result is a view into the argument, so the text behind it must outlive it; a text of blanks
// only gives an empty view.
std::string_view Trim(std::string_view text)
{
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

// Only A to Z are folded, without the locale; the bytes of UTF-8 characters outside ASCII pass
// unchanged.
char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

// The file's lines as they stand (a CR of a CRLF ending stays on its line),
// so that lines we do not touch are written back byte for byte.
struct ProfileText {
    std::vector<std::string> lines;
    bool crlf = false;
    bool byteOrderMark = false;  // written back before the first line
};

std::optional<std::string> ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

ProfileText Parse(const std::string& content)
{
    ProfileText text;
    text.byteOrderMark = content.starts_with(kByteOrderMark);
    size_t start = text.byteOrderMark ? kByteOrderMark.size() : 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        // A last line without a line end is kept like the others, and a final line end adds no
        // empty line: "a\nb" and "a\nb\n" both give two lines.
        if (end == std::string::npos) end = content.size();
        text.lines.push_back(content.substr(start, end - start));
        start = end + 1;
    }
    // The first line alone decides the ending given to lines added later; lines already there keep
    // their own.
    text.crlf = !text.lines.empty() && !text.lines.front().empty() && text.lines.front().back() == '\r';
    return text;
}

std::optional<std::string_view> SectionName(std::string_view line)
{
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() != '[') return std::nullopt;
    // The last bracket closes the name, so "[a]b]" gives "a]b"; without one the rest of the line
    // is the name.
    const size_t close = trimmed.rfind(']');
    const std::string_view inner = close == std::string_view::npos ? trimmed.substr(1) : trimmed.substr(1, close - 1);
    return Trim(inner);
}

struct KeyLine {
    std::string_view key;
    std::string_view value;
};

// A line inside a section that is neither blank, a comment nor a header is a
// key; without '=' its value is empty.
std::optional<KeyLine> ParseKeyLine(std::string_view line)
{
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[') return std::nullopt;
    // Only the first equals sign splits, so "a=b=c" is key "a" with value "b=c".
    const size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos) return KeyLine{trimmed, {}};
    return KeyLine{Trim(trimmed.substr(0, equals)), Trim(trimmed.substr(equals + 1))};
}

struct SectionRange {
    size_t header = std::string::npos;  // npos: no such section
    size_t end = 0;                     // first line after the section
};

SectionRange FindSection(const ProfileText& text, const std::string& section)
{
    SectionRange range;
    for (size_t i = 0; i < text.lines.size(); ++i) {
        const auto name = SectionName(text.lines[i]);
        if (!name) continue;
        if (range.header != std::string::npos) {
            range.end = i;
            return range;
        }
        if (EqualNoCase(*name, section)) range.header = i;
    }
    range.end = text.lines.size();
    return range;
}

std::optional<size_t> FindKey(const ProfileText& text, const SectionRange& range, const std::string& key)
{
    if (range.header == std::string::npos) return std::nullopt;
    for (size_t i = range.header + 1; i < range.end; ++i) {
        const auto parsed = ParseKeyLine(text.lines[i]);
        if (parsed && EqualNoCase(parsed->key, key)) return i;
    }
    return std::nullopt;
}

std::string CutToBuffer(std::string value, size_t bufferSize)
{
    // Without this, bufferSize - 1 would wrap round to the largest size_t and nothing would be
    // cut.
    if (bufferSize == 0) return {};
    const size_t room = bufferSize - 1;
    if (value.size() <= room) return value;
    // value[cut] is the first byte dropped; while it is a continuation byte the cut would split a
    // character, so it moves back. With "aé" (three bytes) and a bufferSize of 3, room is 2, byte
    // 2 continues the "é", and the cut moves to 1, giving "a".
    size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
    value.resize(cut);
    return value;
}

std::string WithEnding(const ProfileText& text, std::string line)
{
    if (text.crlf) line += '\r';
    return line;
}

bool IsBlank(const std::string& line)
{
    return Trim(line).empty();
}

void SetKey(ProfileText& text, const std::string& section, const std::string& key, const std::string& value)
{
    const std::string line = key + "=" + value;
    const SectionRange range = FindSection(text, section);
    if (const auto existing = FindKey(text, range, key)) {
        const bool hadCr = !text.lines[*existing].empty() && text.lines[*existing].back() == '\r';
        text.lines[*existing] = hadCr ? line + '\r' : line;
        return;
    }
    if (range.header == std::string::npos) {
        if (!text.lines.empty() && !IsBlank(text.lines.back())) text.lines.push_back(WithEnding(text, {}));
        text.lines.push_back(WithEnding(text, "[" + section + "]"));
        text.lines.push_back(WithEnding(text, line));
        return;
    }
    size_t insertAt = range.header + 1;
    for (size_t i = range.header + 1; i < range.end; ++i) {
        if (!IsBlank(text.lines[i])) insertAt = i + 1;
    }
    text.lines.insert(text.lines.begin() + static_cast<std::ptrdiff_t>(insertAt), WithEnding(text, line));
}

// True when the file is empty or its last line is ended (or it cannot be
// looked at, which the write then shows).
bool EndsWithLineEnd(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_size == 0) return true;
    char last = '\n';
    return ::pread(fd, &last, 1, info.st_size - 1) != 1 || last == '\n';
}

bool IsEmptyFile(int fd)
{
    struct stat info {};
    return ::fstat(fd, &info) == 0 && info.st_size == 0;
}

enum class Rights { narrowed, kept };

// Rights are narrowed before the new content goes in, so a file that had
// wider rights never shows the new values to others.
bool StoreFile(const std::string& path, const ProfileText& text, Rights rights = Rights::narrowed)
{
    std::string content(text.byteOrderMark ? kByteOrderMark : std::string_view());
    for (const std::string& line : text.lines) content += line + '\n';
    // Opened without O_TRUNC, since the old content must stay until the rights are settled;
    // ftruncate empties the file after that.
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, kProfileFileMode));
    if (file.get() < 0) return false;
    if (rights == Rights::narrowed && ::fchmod(file.get(), kProfileFileMode) != 0) return false;
    if (::ftruncate(file.get(), 0) != 0) return false;
    if (!WriteAll(file.get(), content)) return false;
    return file.Close();
}

}  // namespace

std::string ReadProfileString(const std::string& file, const std::string& section, const std::string& key,
                              const std::string& defaultValue, size_t bufferSize)
{
    const auto content = ReadWholeFile(file);
    if (!content) return CutToBuffer(defaultValue, bufferSize);
    const ProfileText text = Parse(*content);
    const auto line = FindKey(text, FindSection(text, section), key);
    if (!line) return CutToBuffer(defaultValue, bufferSize);
    // FindKey only returns lines that ParseKeyLine accepts, so the second parse has a value.
    return CutToBuffer(std::string(ParseKeyLine(text.lines[*line])->value), bufferSize);
}

bool WriteProfileString(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& value)
{
    ProfileText text = Parse(ReadWholeFile(file).value_or(std::string()));
    SetKey(text, section, key, value);
    return StoreFile(file, text);
}

std::string FoldedProfileName(const std::string& name)
{
    std::string folded = name;
    for (char& c : folded) c = Lower(c);
    return folded;
}

ProfileSections ReadProfileSections(const std::string& file)
{
    ProfileSections sections;
    const auto content = ReadWholeFile(file);
    if (!content) return sections;
    ProfileKeys* current = nullptr;
    for (const std::string& line : Parse(*content).lines) {
        if (const auto name = SectionName(line)) {
            // A repeated section name leaves current null, so its keys are skipped until the next
            // new name; keys before the first header are skipped the same way. Map entries do not
            // move on later insertions, so the pointer stays valid.
            const auto [entry, first] = sections.try_emplace(FoldedProfileName(std::string(*name)));
            current = first ? &entry->second : nullptr;
            continue;
        }
        const auto parsed = ParseKeyLine(line);
        if (current && parsed)
            current->try_emplace(FoldedProfileName(std::string(parsed->key)), std::string(parsed->value));
    }
    return sections;
}

std::optional<ProfileSectionKeys> ReadProfileSection(const std::string& file, const std::string& section)
{
    const auto content = ReadWholeFile(file);
    if (!content) return std::nullopt;
    const ProfileText text = Parse(*content);
    const SectionRange range = FindSection(text, section);
    if (range.header == std::string::npos) return std::nullopt;
    // From here on a section without keys gives an empty list, which differs from the nullopt of a
    // missing one.
    ProfileSectionKeys keys;
    for (size_t i = range.header + 1; i < range.end; ++i) {
        const auto parsed = ParseKeyLine(text.lines[i]);
        if (!parsed) continue;
        bool seen = false;
        for (const auto& [known, ignored] : keys) seen = seen || EqualNoCase(known, parsed->key);
        if (!seen) keys.emplace_back(parsed->key, parsed->value);
    }
    return keys;
}

bool AppendProfileSection(const std::string& file, const std::string& section,
                          const std::vector<std::pair<std::string, std::string>>& keys, mode_t newFileMode)
{
    // Reading is needed as well as writing, because the last byte is looked at; O_APPEND puts the
    // text at the end whatever the file offset.
    FileDescriptor out(::open(file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, newFileMode));
    if (out.get() < 0) return false;
    // A file ending in "x=1" without a line end gets two line ends first, one to finish that line
    // and one for the blank line; an ended file gets one, an empty file none.
    std::string content = EndsWithLineEnd(out.get()) ? "" : "\n";
    if (!IsEmptyFile(out.get())) content += "\n";
    content += "[" + section + "]\n";
    for (const auto& [key, value] : keys) content += key + "=" + value + "\n";
    if (!WriteAll(out.get(), content)) return false;
    return out.Close();
}

bool ReplaceProfileSection(const std::string& file, const std::string& section,
                           const std::vector<std::pair<std::string, std::string>>& keys)
{
    const auto content = ReadWholeFile(file);
    if (!content) return false;
    ProfileText text = Parse(*content);
    const SectionRange range = FindSection(text, section);
    if (range.header == std::string::npos) return false;
    // Blank lines after the section's last line stay, as the gap before
    // the next section.
    size_t end = range.end;
    while (end > range.header + 1 && IsBlank(text.lines[end - 1])) --end;
    // The header is written in the caller's spelling, and comments between the old keys go with
    // them.
    std::vector<std::string> lines = {WithEnding(text, "[" + section + "]")};
    for (const auto& [key, value] : keys) lines.push_back(WithEnding(text, key + "=" + value));
    const auto first = text.lines.begin() + static_cast<std::ptrdiff_t>(range.header);
    text.lines.erase(first, text.lines.begin() + static_cast<std::ptrdiff_t>(end));
    // The erase invalidates iterators from that point on, so the position is computed again from
    // the index.
    text.lines.insert(text.lines.begin() + static_cast<std::ptrdiff_t>(range.header), lines.begin(), lines.end());
    return StoreFile(file, text, Rights::kept);
}
