// The local system time, whatever the host's clock is set to: what the log
// stamps its lines with, so that a replay that moves the host's clock still
// leaves lines in the order and at the times they were written.
#pragma once

#include "host/datetime.h"

CDateTime WallClockNow();
