/*
 * Creates files with owner-only rights and narrows the rights of existing ones, with
 * MakePrivateFile choosing between the two.
 */
#include "base/private_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <sys/stat.h>

#include "base/file_descriptor.h"

namespace {

constexpr mode_t kOwnerRights = S_IRWXU;

}  // namespace

// Exclusive creation: a file that appears meanwhile is not truncated.
bool CreatePrivateFile(const std::string& path)
{
    const FileDescriptor made(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateFileMode));
    return made.valid();
}

bool MakePrivateFile(const std::string& path)
{
    if (CreatePrivateFile(path)) return true;
    // This errno is still the one open set: the descriptor's destructor makes no close call when
    // the open failed.
    if (errno != EEXIST) return false;
    KeepFilePrivate(path);
    return true;
}

void KeepFilePrivate(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    const mode_t mode = info.st_mode & 07777;
    if ((mode & ~kOwnerRights) == 0) return;
    // Rights are only removed, never added: 0644 becomes 0600, and 0440 becomes 0400.
    chmod(path.c_str(), mode & kOwnerRights);
}
