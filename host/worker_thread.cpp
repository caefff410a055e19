#include "host/worker_thread.h"

#include <atomic>
#include <system_error>

namespace {
std::atomic<uint64_t> g_nextThreadId{1};
}

void ThreadMessageQueue::Post(const ThreadMessage& message)
{
    std::lock_guard lock(m_mutex);
    m_messages.push_back(message);
}

std::optional<ThreadMessage> ThreadMessageQueue::Take(uint32_t message)
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_messages.begin(); it != m_messages.end(); ++it) {
        if (it->message == message) {
            ThreadMessage found = *it;
            m_messages.erase(it);
            return found;
        }
    }
    return std::nullopt;
}

size_t ThreadMessageQueue::Size() const
{
    std::lock_guard lock(m_mutex);
    return m_messages.size();
}

CWorkerThread::CWorkerThread() : m_id(g_nextThreadId++) {}

CWorkerThread::~CWorkerThread()
{
    // A thread created but never resumed is released so that it can end.
    if (m_thread.joinable()) {
        m_abandoned = true;
        m_resumed.Set();
        m_thread.join();
    }
}

bool CWorkerThread::CreateThread()
{
    if (m_thread.joinable()) return false;
    // The system may refuse a thread (no memory for its stack, a process
    // limit); start-up goes on without it rather than throw into the host.
    try {
        m_thread = std::thread([this] { Body(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void CWorkerThread::ResumeThread()
{
    m_resumed.Set();
}

void CWorkerThread::Body()
{
    m_resumed.Wait(kInfinite);
    // Destroyed before it was resumed: the derived object is gone already.
    if (m_abandoned) return;
    int result = 0;
    if (InitInstance()) {
        result = ExitInstance(Run());
    } else {
        result = ExitInstance(0);
    }
    {
        std::lock_guard lock(m_joinMutex);
        m_exitCode = static_cast<uint32_t>(result);
    }
    m_ended.Set();
}

bool CWorkerThread::WaitForEnd(uint32_t milliseconds)
{
    if (!m_thread.joinable() && m_exitCode == kStillActive) return true;
    if (m_ended.Wait(milliseconds) != WaitResult::signalled) return false;
    JoinIfEnded();
    return true;
}

void CWorkerThread::JoinIfEnded()
{
    std::lock_guard lock(m_joinMutex);
    if (m_thread.joinable()) m_thread.join();
}

uint32_t CWorkerThread::GetExitCode() const
{
    std::lock_guard lock(m_joinMutex);
    return m_exitCode;
}

bool CWorkerThread::HasEnded() const
{
    return GetExitCode() != kStillActive;
}

bool CWorkerThread::PostThreadMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    m_messages.Post({message, wParam, lParam});
    return true;
}

void CWorkerThread::Terminate()
{
    AbortBlockingWork();
    WaitForEnd(kInfinite);
}
