#include "host/worker_thread.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <system_error>

#include "host/huxbase.h"

namespace {

std::atomic<uint64_t> g_nextThreadId{1};

// Exit code of a body that an exception ended.
constexpr int kUncaughtExceptionExit = -1;
constexpr const char* kUncaughtExceptionLog = "worker thread %llu ended by an exception: %s";
constexpr const char* kDestroyedWhileRunning =
    "worker thread %llu: its object was destroyed while the thread still ran\n";
// Set for the tests: a worker object destroyed while its thread runs aborts
// the process instead of waiting for the thread to end.
constexpr const char* kStrictThreadsVariable = "HUX_STRICT_THREADS";

std::string Formatted(const char* form, unsigned long long id, const char* what)
{
    std::string text(256 + std::char_traits<char>::length(what), '\0');
    const int length = std::snprintf(text.data(), text.size(), form, id, what);
    text.resize(length < 0 ? 0 : static_cast<size_t>(length));
    return text;
}

}  // namespace

void ThreadMessageQueue::Post(const ThreadMessage& message)
{
    LockGuard lock(m_mutex);
    m_messages.push_back(message);
}

std::optional<ThreadMessage> ThreadMessageQueue::Take(uint32_t message)
{
    LockGuard lock(m_mutex);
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
    LockGuard lock(m_mutex);
    return m_messages.size();
}

CWorkerThread::CWorkerThread() : m_id(g_nextThreadId++) {}

CWorkerThread::~CWorkerThread()
{
    if (!m_thread.joinable()) return;
    if (IsRunning()) ReportWorkerDestroyedWhileRunning(m_id);
    // A thread created but never resumed is released so that it can end.
    m_abandoned = true;
    m_resumed.Set();
    m_thread.join();
}

// Checked here too late to help (the derived object is gone while its body
// may still use it); owners check before they delete (see OwnedWorker).
void ReportWorkerDestroyedWhileRunning(uint64_t threadId)
{
    std::fprintf(stderr, kDestroyedWhileRunning, static_cast<unsigned long long>(threadId));
    const char* strict = std::getenv(kStrictThreadsVariable);
    if (strict != nullptr && *strict != '\0' && *strict != '0') std::abort();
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
    const int result = GuardedBody();
    {
        LockGuard lock(m_joinMutex);
        m_exitCode = static_cast<uint32_t>(result);
    }
    m_ended.Set();
}

// No exception may leave a worker into the host: it ends the thread with a
// log line instead of the whole process.
int CWorkerThread::GuardedBody()
{
    try {
        return ExitInstance(InitInstance() ? Run() : 0);
    } catch (const std::exception& error) {
        WriteErrorInfo(Formatted(kUncaughtExceptionLog, m_id, error.what()));
    } catch (...) {
        WriteErrorInfo(Formatted(kUncaughtExceptionLog, m_id, "not a standard exception"));
    }
    return kUncaughtExceptionExit;
}

bool CWorkerThread::WaitForEnd(uint32_t milliseconds)
{
    if (!m_thread.joinable() && GetExitCode() == kStillActive) return true;
    if (m_ended.Wait(milliseconds) != WaitResult::signalled) return false;
    JoinIfEnded();
    return true;
}

void CWorkerThread::JoinIfEnded()
{
    LockGuard lock(m_joinMutex);
    if (m_thread.joinable()) m_thread.join();
}

uint32_t CWorkerThread::GetExitCode() const
{
    LockGuard lock(m_joinMutex);
    return m_exitCode;
}

bool CWorkerThread::HasEnded() const
{
    return GetExitCode() != kStillActive;
}

bool CWorkerThread::IsRunning() const
{
    return m_resumed.Wait(0) == WaitResult::signalled && m_ended.Wait(0) != WaitResult::signalled;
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
