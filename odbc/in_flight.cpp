/*
 * Keeps a list, shared by the threads under one mutex, of which thread is executing which
 * statement. An InFlight object adds an entry for its scope; CancelStatementInFlight looks a
 * thread up and calls SQLCancel with the mutex still held, so the destructor waits until that call
 * has returned.
 */
#include "odbc/in_flight.h"

#include <sqlext.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "base/mutex.h"

namespace odbc {
namespace {

// A handful of threads at most execute statements at once.
using Registration = std::pair<std::thread::id, SQLHSTMT>;

Mutex g_mutex;
std::vector<Registration> g_inFlight GUARDED_BY(g_mutex);

std::vector<Registration>::iterator Find(std::thread::id thread) REQUIRES(g_mutex)
{
    return std::find_if(g_inFlight.begin(), g_inFlight.end(),
                        [thread](const Registration& registration) { return registration.first == thread; });
}

}  // namespace

InFlight::InFlight(SQLHSTMT statement)
{
    LockGuard lock(g_mutex);
    g_inFlight.emplace_back(std::this_thread::get_id(), statement);
}

InFlight::~InFlight()
{
    LockGuard lock(g_mutex);
    const auto registration = Find(std::this_thread::get_id());
    // The entry is matched by thread alone, so a scope must end on the thread that began it.
    if (registration != g_inFlight.end()) g_inFlight.erase(registration);
}

void CancelStatementInFlight(std::thread::id thread)
{
    LockGuard lock(g_mutex);
    const auto registration = Find(thread);
    if (registration != g_inFlight.end()) SQLCancel(registration->second);
}

}  // namespace odbc
