#include "core/stoppable_thread.h"

namespace {
// A cancelled statement may be followed by the next one before the thread
// sees that it is to give up, so the cancel is repeated until it has ended.
constexpr uint32_t kAbortRepeatMs = 100;
}  // namespace

bool StoppableThread::StopWorkerThread(uint32_t boundMs)
{
    m_stopEvent.Set();
    if (WaitForEnd(boundMs)) return true;
    do {
        AbortBlockingWork();
    } while (!WaitForEnd(kAbortRepeatMs));
    return false;
}

void StopBeforeDelete::operator()(StoppableThread* thread) const
{
    if (thread->IsRunning()) {
        ReportWorkerDestroyedWhileRunning(thread->ThreadId());
        thread->StopWorkerThread(kDefaultStopBoundMs);
    }
    delete thread;
}
