// The host's clock: "now" for every part of the process. The host can set it
// to a fixed or moving time (tests and replays); by default it is the local
// system time.
#pragma once

#include "host/datetime.h"

CDateTime HuxClockNow();
