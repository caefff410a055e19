/*
 * Reads what a growing replay file has gained since the last call and parses it into batches. Both
 * public calls share TakeWholeLines and its position in bytes and lines, so a line taken by one is
 * not seen again by the other.
 */
#include "huxhost/replay_follower.h"

#include <algorithm>
#include <fstream>
#include <ostream>

#include "huxhost/input_error.h"
#include "huxhost/replay_file.h"

namespace {

constexpr const char* kProgram = "huxhost: ";

}  // namespace

ReplayFollower::ReplayFollower(std::string path, const StationNetwork& network)
    : m_path(std::move(path)), m_network(network)
{}

std::vector<ReplayBatch> ReplayFollower::TakeChecked()
{
    const WholeLines lines = TakeWholeLines(nullptr);
    return ParseReplayLines(lines.text, m_path, m_network, lines.linesBefore, {});
}

std::vector<ReplayBatch> ReplayFollower::TakeAppended(std::ostream& err)
{
    const WholeLines lines = TakeWholeLines(&err);
    return ParseReplayLines(lines.text, m_path, m_network, lines.linesBefore, [&err](const InputError& error) {
        err << kProgram << error.what() << "; the line is left out\n";
    });
}

ReplayFollower::WholeLines ReplayFollower::TakeWholeLines(std::ostream* err)
{
    // Opened at its end so that tellg gives the size; binary mode keeps offsets equal to bytes.
    std::ifstream file(m_path, std::ios::binary | std::ios::ate);
    if (!file) {
        if (!err) throw FileError(m_path, "cannot be read");
        return {};
    }
    const std::uintmax_t size = static_cast<std::uintmax_t>(file.tellg());
    if (size < m_taken) {
        if (err) *err << kProgram << m_path << " is shorter than before: it is read again from its start\n";
        m_taken = 0;
        m_linesTaken = 0;
    }
    file.seekg(static_cast<std::streamoff>(m_taken));
    std::string text(static_cast<size_t>(size - m_taken), '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Fewer bytes than asked for may arrive, so the unread tail of zeros is dropped.
    text.resize(static_cast<size_t>(file.gcount()));
    const size_t end = text.rfind('\n');
    // The position stays put, so the unfinished line is read again next time.
    if (end == std::string::npos) return {{}, m_linesTaken};
    text.resize(end + 1);
    const int linesBefore = m_linesTaken;
    // For "a\nb\nc", 4 bytes and 2 lines count as taken, and c waits for its line end.
    m_taken += text.size();
    m_linesTaken += static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    return {std::move(text), linesBefore};
}
