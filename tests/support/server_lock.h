// The sharing of a test database server between test processes running in
// parallel: a process that uses the server holds a shared lock on a file in
// the server's folder until it ends, and a test that stops the server takes
// that lock exclusively first, so that it waits until the other users are
// done and holds new ones back until it starts the server again.
#pragma once

#include <filesystem>

namespace huxtest {

// Locks a lock file, retrying when a signal interrupts the wait.
class FileLock {
public:
    explicit FileLock(const std::filesystem::path& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool usable() const { return m_fd >= 0; }
    void Set(int operation);

private:
    int m_fd;
};

// The server's lock file (server.lock), and a gate in front of it
// (server.gate) that lets a waiting stop go first, so that a steady stream
// of new users cannot starve it.
class ServerLock {
public:
    explicit ServerLock(const std::filesystem::path& serverFolder);
    void Share();
    // Gives up a shared hold first: holding it while waiting at the gate
    // could deadlock with another stop that waits for it.
    void TakeExclusive();
    bool exclusive() const;

private:
    FileLock m_gate;
    FileLock m_lock;
    int m_held = 0;
};

}  // namespace huxtest
