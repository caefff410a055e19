#include "frame/plugin_state.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <vector>

namespace {
std::mutex g_workingDirectoryMutex;
std::string g_workingDirectory;

std::string CurrentDirectory()
{
    std::vector<char> buffer(256);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return ".";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}
}  // namespace

std::string WorkingDirectory()
{
    std::lock_guard lock(g_workingDirectoryMutex);
    return g_workingDirectory;
}

void RecordWorkingDirectory()
{
    const std::string directory = CurrentDirectory();
    {
        std::lock_guard lock(g_workingDirectoryMutex);
        g_workingDirectory = directory;
    }
    // Any entry of that name counts; a failure to create the folder is not
    // reported (the station databases then fail to open).
    const std::string folder = directory + "/" + kLocalDataFolder;
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0) mkdir(folder.c_str(), 0755);
}

CRecursiveLock& PluginLock()
{
    static CRecursiveLock lock;
    return lock;
}
