// A small file system of its own mounted on a folder (tmpfs, which only
// root may mount), that a test fills to its last byte and frees again.
#pragma once

#include <cstddef>
#include <string>

namespace huxtest {

class FullFileSystem {
public:
    // Mounts it over the folder, which must exist; Mounted() says whether
    // that was allowed.
    FullFileSystem(std::string folder, size_t bytes);
    // Unmounts it (lazily: files may still be open in it).
    ~FullFileSystem();
    FullFileSystem(const FullFileSystem&) = delete;
    FullFileSystem& operator=(const FullFileSystem&) = delete;

    bool Mounted() const { return m_mounted; }
    // A file takes every free byte: the next write that needs a block fails
    // with ENOSPC.
    void Fill();
    void Free();

private:
    std::string FillerPath() const { return m_folder + "/.filler"; }

    const std::string m_folder;
    bool m_mounted = false;
};

}  // namespace huxtest
