/*
 * Searches the host log, by line or as one text, and reads it anew at each call, so a result
 * covers what was logged up to then.
 */
#include "tests/support/host_log.h"

#include <algorithm>

#include "huxhost/host_control.h"
#include "tests/support/files.h"

namespace huxtest {
namespace {

// Each line begins with "YYYY-MM-DD HH:MM:SS ".
constexpr size_t kStampLength = 20;
constexpr const char* kOpenFilesLine = "huxhost: open files allowed: ";
// The plug-in's start and stop lines.
constexpr const char* kPluginRunLine = "SL323: HUXEXTDB_SL323 ";

}  // namespace

std::vector<std::string> HostLogLines()
{
    return TextLines(HostReadLog());
}

std::vector<std::string> HostLogLinesWith(const std::string& text)
{
    std::vector<std::string> lines;
    for (const std::string& line : HostLogLines()) {
        // The search covers the stamp too. A line shorter than the stamp gives an empty string,
        // since substr throws when its start lies past the end.
        if (line.find(text) != std::string::npos) lines.push_back(line.substr(std::min(kStampLength, line.size())));
    }
    return lines;
}

size_t HostLogCount(const std::string& text)
{
    const std::string log = HostReadLog();
    size_t count = 0;
    // Matches do not overlap: "aa" counts once in "aaa". An empty text counts 0; without that test
    // it would match at the same place forever.
    for (size_t at = log.find(text); at != std::string::npos && !text.empty(); at = log.find(text, at + text.size()))
        ++count;
    return count;
}

std::string WithoutStartLines(const std::string& log)
{
    std::string kept;
    size_t start = 0;
    while (start < log.size()) {
        const size_t end = log.find('\n', start);
        // The line feed stays with its line, so the kept lines join up unchanged; a last line
        // without one ends at the log's size.
        const size_t next = end == std::string::npos ? log.size() : end + 1;
        const std::string line = log.substr(start, next - start);
        const bool everyRun =
            line.find(kOpenFilesLine) != std::string::npos || line.find(kPluginRunLine) != std::string::npos;
        if (!everyRun) kept += line;
        start = next;
    }
    return kept;
}

}  // namespace huxtest
