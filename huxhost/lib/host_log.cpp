// The host log: timestamped lines appended to the log file of the settings.
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "host/clock.h"
#include "host/huxbase.h"
#include "huxhost/host_control.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

std::mutex& LogMutex()
{
    static std::mutex mutex;
    return mutex;
}

// "YYYY-MM-DD HH:MM:SS " by the host clock, then the text, then a line feed
// unless the text already ends in one.
std::string LogLine(const std::string& text)
{
    std::string line = HuxClockNow().Format("%Y-%m-%d %H:%M:%S") + " " + text;
    if (line.back() != '\n') line += '\n';
    return line;
}

void Append(const std::string& path, const std::string& line)
{
    // Opened per line, so that a log moved or deleted meanwhile is simply made again.
    UniqueFile file(std::fopen(path.c_str(), "ab"));
    if (file) std::fwrite(line.data(), 1, line.size(), file.get());
}

}  // namespace

void WriteErrorInfo(const std::string& text)
{
    // The log is the last place a failure can be reported: it must never throw.
    try {
        const HostSettings settings = HostCurrentSettings();
        const std::string line = LogLine(text);
        std::lock_guard lock(LogMutex());
        Append(settings.logFile, line);
        if (settings.logToStderr) {
            std::fwrite(line.data(), 1, line.size(), stderr);
            std::fflush(stderr);
        }
    } catch (...) {
    }
}

std::string HostReadLog()
{
    const std::string path = HostCurrentSettings().logFile;
    std::lock_guard lock(LogMutex());
    UniqueFile file(std::fopen(path.c_str(), "rb"));
    if (!file) return {};
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;) text.append(buffer, n);
    return text;
}
