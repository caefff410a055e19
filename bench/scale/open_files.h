// The process's open files and resident memory: counted now, and the most
// seen by a watch that counts them every few milliseconds while it runs.
#pragma once

#include <atomic>
#include <cstddef>
#include <thread>

namespace scalebench {

// Entries of /proc/self/fd (the count's own descriptor left out).
size_t OpenFileCount();
// VmRSS of /proc/self/status, in KiB; 0 when it cannot be read.
size_t ResidentKiB();

class OpenFileWatch {
public:
    OpenFileWatch();
    ~OpenFileWatch();
    OpenFileWatch(const OpenFileWatch&) = delete;
    OpenFileWatch& operator=(const OpenFileWatch&) = delete;

    size_t Most() const { return m_most.load(); }
    size_t MostResidentKiB() const { return m_mostResident.load(); }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<size_t> m_most{0};
    std::atomic<size_t> m_mostResident{0};
    std::thread m_thread;
};

}  // namespace scalebench
