/*
 * Holds one process-wide atomic flag that a run claims by compare-and-swap, so two callers
 * claiming at once cannot both win.
 */
#include "reexport/export_busy.h"

#include <atomic>

namespace {
std::atomic<bool> g_exportBusy{false};
}  // namespace

bool ExportBusy()
{
    return g_exportBusy.load(std::memory_order_acquire);
}

void SetExportBusy(bool busy)
{
    g_exportBusy.store(busy, std::memory_order_release);
}

bool TryClaimExportBusy()
{
    bool expected = false;
    return g_exportBusy.compare_exchange_strong(expected, true, std::memory_order_acq_rel);
}
