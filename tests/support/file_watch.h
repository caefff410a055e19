// What a test sees of a file's use by the code under test: the kernel's
// events of the file (inotify) since the watch began.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/inotify.h>

#include "base/file_descriptor.h"

namespace huxtest {

class FileWatch {
public:
    // Opens, reads and writes of the file by default.
    explicit FileWatch(const std::string& path, uint32_t events = IN_OPEN | IN_ACCESS | IN_MODIFY);
    bool ok() const { return m_ok; }
    // The events since the watch began or since the last call.
    size_t Events() const;

private:
    FileDescriptor m_descriptor;
    bool m_ok = false;
};

}  // namespace huxtest
