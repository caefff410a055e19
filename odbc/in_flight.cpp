#include "odbc/in_flight.h"

#include <sqlext.h>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace odbc {
namespace {

// A handful of threads at most execute statements at once.
using Registration = std::pair<std::thread::id, SQLHSTMT>;

std::mutex g_mutex;
std::vector<Registration> g_inFlight;

std::vector<Registration>::iterator Find(std::thread::id thread)
{
    return std::find_if(g_inFlight.begin(), g_inFlight.end(),
                        [thread](const Registration& registration) { return registration.first == thread; });
}

}  // namespace

InFlight::InFlight(SQLHSTMT statement)
{
    std::lock_guard lock(g_mutex);
    g_inFlight.emplace_back(std::this_thread::get_id(), statement);
}

InFlight::~InFlight()
{
    std::lock_guard lock(g_mutex);
    const auto registration = Find(std::this_thread::get_id());
    if (registration != g_inFlight.end()) g_inFlight.erase(registration);
}

void CancelStatementInFlight(std::thread::id thread)
{
    std::lock_guard lock(g_mutex);
    const auto registration = Find(thread);
    if (registration != g_inFlight.end()) SQLCancel(registration->second);
}

}  // namespace odbc
