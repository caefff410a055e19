/*
 * Reads the whole log afresh on each call and searches it, by line or as one text.
 */
#include "tests/support/host_log.h"

#include <algorithm>

#include "huxhost/host_control.h"
#include "tests/support/files.h"

namespace huxtest {
namespace {

// Each line begins with "YYYY-MM-DD HH:MM:SS ".
constexpr size_t kStampLength = 20;

}  // namespace

std::vector<std::string> HostLogLines()
{
    return TextLines(HostReadLog());
}

std::vector<std::string> HostLogLinesWith(const std::string& text)
{
    std::vector<std::string> lines;
    for (const std::string& line : HostLogLines()) {
        // The search covers the stamp too. The min keeps substr from throwing on a line shorter
        // than the stamp.
        if (line.find(text) != std::string::npos) lines.push_back(line.substr(std::min(kStampLength, line.size())));
    }
    return lines;
}

size_t HostLogCount(const std::string& text)
{
    const std::string log = HostReadLog();
    size_t count = 0;
    // Matches do not overlap: "aa" occurs once in "aaa". An empty text would never advance, so it
    // counts as 0.
    for (size_t at = log.find(text); at != std::string::npos && !text.empty(); at = log.find(text, at + text.size()))
        ++count;
    return count;
}

}  // namespace huxtest
