/*
 * Sets the stop event, waits within the given bound, and terminates the thread if that wait fails.
 */
#include "frame/stoppable_thread.h"

#include "sl323/ext_db.h"

bool CStoppableThread::StopWorkerThread(uint32_t boundMs)
{
    m_stopEvent.Set();
    if (WaitForEnd(boundMs)) return true;
    Terminate();
    return false;
}

void CStoppableThread::AbortBlockingWork()
{
    CancelExtDBStatementInFlight();
}
