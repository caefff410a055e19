/*
 * Guards the server with flock on two files, held through descriptors that stay open as long as
 * the ServerLock. Share passes the gate only briefly, while TakeExclusive keeps it, so newcomers
 * queue there.
 */
#include "tests/support/server_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <sys/file.h>

namespace huxtest {

// Without O_CREAT a missing file stays missing: m_fd is -1 and Set does nothing.
FileLock::FileLock(const std::filesystem::path& path) : m_fd(open(path.c_str(), O_RDWR | O_CLOEXEC)) {}

FileLock::~FileLock()
{
    if (m_fd >= 0) close(m_fd);
}

void FileLock::Set(int operation)
{
    if (m_fd < 0) return;
    while (flock(m_fd, operation) != 0 && errno == EINTR) {}
}

ServerLock::ServerLock(const std::filesystem::path& serverFolder)
    : m_gate(serverFolder / "server.gate"), m_lock(serverFolder / "server.lock")
{}

void ServerLock::Share()
{
    if (m_held == LOCK_SH || !m_lock.usable()) return;
    if (m_held == LOCK_EX) {
        // Downgrades before opening the gate, so that those queued there find the lock already
        // shared.
        m_lock.Set(LOCK_SH);
        m_gate.Set(LOCK_UN);
    } else {
        m_gate.Set(LOCK_SH);
        m_lock.Set(LOCK_SH);
        m_gate.Set(LOCK_UN);
    }
    m_held = LOCK_SH;
}

void ServerLock::TakeExclusive()
{
    if (m_held == LOCK_EX || !m_lock.usable()) return;
    if (m_held == LOCK_SH) m_lock.Set(LOCK_UN);
    m_gate.Set(LOCK_EX);
    m_lock.Set(LOCK_EX);
    m_held = LOCK_EX;
}

bool ServerLock::exclusive() const
{
    return m_held == LOCK_EX;
}

}  // namespace huxtest
