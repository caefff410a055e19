// The host log read back: the log file of the host's settings (HostReadLog),
// which is also where a huxhost program run in the work directory logs.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace huxtest {

// Every line, as written ("YYYY-MM-DD HH:MM:SS " and the text).
std::vector<std::string> HostLogLines();
// The lines that contain the text, each without its time stamp.
std::vector<std::string> HostLogLinesWith(const std::string& text);
// How often the text occurs in the whole log (it may span a line end).
size_t HostLogCount(const std::string& text);
// A log's text without the lines that every run writes (huxhost: how many
// open files it allows; the plug-in: its start and stop lines): what a run
// logged of its own.
std::string WithoutStartLines(const std::string& log);

}  // namespace huxtest
