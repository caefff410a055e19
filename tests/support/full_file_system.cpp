/*
 * Mounts a tmpfs of limited size over a folder and uses up its space with one filler file, whose
 * removal frees it again.
 */
#include "tests/support/full_file_system.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <sys/mount.h>
#include <vector>

namespace huxtest {

FullFileSystem::FullFileSystem(std::string folder, size_t bytes) : m_folder(std::move(folder))
{
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    m_mounted = mount("tmpfs", m_folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

FullFileSystem::~FullFileSystem()
{
    if (m_mounted) umount2(m_folder.c_str(), MNT_DETACH);
}

void FullFileSystem::Fill()
{
    // O_APPEND makes a repeated call go on at the filler's end instead of writing over blocks it
    // already holds.
    const int fd = open(FillerPath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::vector<char> block(4096, 'f');
    // A block that fits only in part gives a short positive count, so the loop goes on until a
    // write fails.
    while (write(fd, block.data(), block.size()) > 0) {}
    // The last bytes of a block that did not fit whole.
    while (write(fd, block.data(), 1) > 0) {}
    close(fd);
}

void FullFileSystem::Free()
{
    std::remove(FillerPath().c_str());
}

}  // namespace huxtest
