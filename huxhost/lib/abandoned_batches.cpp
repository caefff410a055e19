// What the plug-in reports it gave up: the host exits non-zero once any.
#include "huxhost/lib/abandoned_batches.h"

#include <atomic>

#include "host/huxbase.h"
#include "huxhost/host_control.h"

namespace {
std::atomic<size_t> g_abandoned{0};
}  // namespace

void ReportAbandonedBatches(size_t count)
{
    g_abandoned += count;
}

size_t HostAbandonedBatches()
{
    return g_abandoned.load();
}

namespace huxhost {
void ForgetAbandonedBatches()
{
    g_abandoned = 0;
}
}  // namespace huxhost
