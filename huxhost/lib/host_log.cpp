// The host log: timestamped lines appended to the log file of the settings.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "base/control_bytes.h"
#include "base/mutex.h"
#include "host/huxbase.h"
#include "huxhost/host_control.h"
#include "huxhost/lib/wall_clock.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

Mutex& LogMutex()
{
    static Mutex mutex;
    return mutex;
}

// The line end that the text gives itself ("\r\n" or "\n"), or a line feed.
std::string_view LineEnd(std::string_view& body)
{
    if (body.ends_with("\r\n")) {
        body.remove_suffix(2);
        return "\r\n";
    }
    if (body.ends_with('\n')) body.remove_suffix(1);
    return "\n";
}

// "YYYY-MM-DD HH:MM:SS " by the wall clock (not the host's clock, which a
// replay sets to its batches' times), then the text, then its line end.
// One call is one line: a line break inside the text (psqlODBC ends the
// server's message with ";\n" and its own words) becomes a blank. Any other
// control byte but a tab (an ESC in a station code, a statement or a
// diagnostic) is written escaped, as \x1b, so that a terminal showing the log
// runs none; the statement texts' own tabs stay as they are.
std::string LogLine(const std::string& text)
{
    std::string_view body = text;
    const std::string_view end = LineEnd(body);
    std::string joined;
    joined.reserve(body.size());
    for (size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c == '\r' && i + 1 < body.size() && body[i + 1] == '\n') continue;
        joined += (c == '\r' || c == '\n') ? ' ' : c;
    }
    return WallClockNow().Format("%Y-%m-%d %H:%M:%S") + " " + EscapeControlBytes(joined, Tabs::kept) + std::string(end);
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
        LockGuard lock(LogMutex());
        Append(settings.logFile, line);
        if (settings.logToStderr) {
            std::fwrite(line.data(), 1, line.size(), stderr);
            std::fflush(stderr);
        }
    } catch (...) {}
}

std::string HostReadLog()
{
    const std::string path = HostCurrentSettings().logFile;
    LockGuard lock(LogMutex());
    UniqueFile file(std::fopen(path.c_str(), "rb"));
    if (!file) return {};
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;) text.append(buffer, n);
    return text;
}
