/*
 * Reads the descriptor count and the resident memory from /proc, and lets a background thread keep
 * the highest of each. That thread alone writes the two maxima, which may be loaded while it still
 * runs; a peak between two rounds goes unseen. Destruction stops and joins the thread, so it can
 * last about one interval.
 */
#include "bench/scale/open_files.h"

#include <dirent.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>

#include "bench/realtime/statement_recorder.h"

namespace scalebench {
namespace {

// Each count reads the whole descriptor table: not so often that the watch
// weighs on what it watches.
constexpr auto kWatchInterval = std::chrono::milliseconds(50);

struct DirectoryCloser {
    void operator()(DIR* directory) const { closedir(directory); }
};

}  // namespace

size_t OpenFileCount()
{
    const std::unique_ptr<DIR, DirectoryCloser> directory(opendir("/proc/self/fd"));
    if (!directory) return 0;
    size_t entries = 0;
    while (const dirent* entry = readdir(directory.get())) {
        if (entry->d_name[0] != '.') ++entries;
    }
    // The directory stream's own descriptor is listed too: 0, 1 and 2 plus its own make 4 entries,
    // hence 3.
    return entries > 0 ? entries - 1 : 0;
}

size_t ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stoul(line.substr(6));
    }
    return 0;
}

OpenFileWatch::OpenFileWatch()
    : m_thread([this] {
          rtbench::LeaveThreadOutOfStatementClock();
          while (!m_stop) {
              const size_t now = OpenFileCount();
              if (now > m_most) m_most = now;
              const size_t resident = ResidentKiB();
              if (resident > m_mostResident) m_mostResident = resident;
              std::this_thread::sleep_for(kWatchInterval);
          }
      })
{}

OpenFileWatch::~OpenFileWatch()
{
    m_stop = true;
    m_thread.join();
}

}  // namespace scalebench
