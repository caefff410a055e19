// Back to a host that has just started: what tests do before each case.
#include "host/huxbase.h"
#include "huxhost/host_control.h"
#include "huxhost/lib/abandoned_batches.h"
#include "huxhost/lib/realtime_tables.h"
#include "huxhost/lib/sensor_history.h"
#include "huxhost/lib/type_cache.h"

void HostReset()
{
    CloseDB();
    huxhost::ForgetRealtimeTables();
    huxhost::ForgetSensorHistory();
    huxhost::ForgetTypeCaches();
    huxhost::ForgetAbandonedBatches();
    HostUseSystemClock();
    HostConfigure(HostSettings{});
}
