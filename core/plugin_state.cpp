#include "core/plugin_state.h"

#include <unistd.h>

#include <cerrno>
#include <sys/stat.h>
#include <vector>

#include "base/mutex.h"
#include "base/private_file.h"

namespace {
// Function-local state: the module's load handler runs before the static
// objects of this file would be constructed.
struct RecordedDirectory {
    Mutex mutex;
    std::string path GUARDED_BY(mutex);
};

RecordedDirectory& Recorded()
{
    static RecordedDirectory recorded;
    return recorded;
}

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
    LockGuard lock(Recorded().mutex);
    return Recorded().path;
}

void RecordWorkingDirectory()
{
    const std::string directory = CurrentDirectory();
    {
        LockGuard lock(Recorded().mutex);
        Recorded().path = directory;
    }
    // Any entry of that name counts; a failure to create the folder is not
    // reported (the station databases then fail to open). Only the owner may
    // enter it: the station caches hold every reading of the network.
    const std::string folder = directory + "/" + kLocalDataFolder;
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0) mkdir(folder.c_str(), kPrivateFolderMode);
}

RecursiveMutex& ExtDBLock()
{
    static RecursiveMutex lock;
    return lock;
}
