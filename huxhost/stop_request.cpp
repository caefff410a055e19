#include "huxhost/stop_request.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <sys/eventfd.h>
#include <sys/signalfd.h>

namespace {

sigset_t StopSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    return signals;
}

// Blocked first, so that no signal of the two is taken by its default
// action once the descriptor that reads them exists.
int BlockAndRead(const sigset_t& signals, sigset_t& previousMask)
{
    pthread_sigmask(SIG_BLOCK, &signals, &previousMask);
    return ::signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
}

}  // namespace

StopRequest::StopRequest()
    : m_signals(StopSignals()), m_signalFd(BlockAndRead(m_signals, m_previousMask)), m_endFd(::eventfd(0, EFD_CLOEXEC))
{
    if (m_signalFd.valid() && m_endFd.valid())
        m_waiter = std::thread(&StopRequest::WaitForSignals, this);
    else
        // Nothing would read them: blocked, they would never stop the run.
        pthread_sigmask(SIG_SETMASK, &m_previousMask, nullptr);
}

StopRequest::~StopRequest()
{
    if (m_waiter.joinable()) {
        const uint64_t one = 1;
        // Adding one to an event counter that nothing else adds to cannot fail.
        [[maybe_unused]] const ssize_t told = ::write(m_endFd.get(), &one, sizeof one);
        m_waiter.join();
    }
    pthread_sigmask(SIG_SETMASK, &m_previousMask, nullptr);
}

bool StopRequest::WaitFor(double seconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    MutexUniqueLock lock(m_mutex);
    while (m_signal.load() == 0) {
        if (m_asked.wait_until(lock.native(), until) == std::cv_status::timeout) break;
    }
    return m_signal.load() != 0;
}

void StopRequest::WaitForSignals()
{
    pollfd waits[] = {{m_signalFd.get(), POLLIN, 0}, {m_endFd.get(), POLLIN, 0}};
    for (;;) {
        if (::poll(waits, 2, -1) < 0) continue;
        if (waits[1].revents != 0) return;
        signalfd_siginfo info{};
        if (::read(m_signalFd.get(), &info, sizeof info) != sizeof info) continue;
        {
            LockGuard guard(m_mutex);
            m_signal.store(static_cast<int>(info.ssi_signo));
        }
        m_asked.notify_all();
    }
}
