// The private messages between the export thread and its progress window,
// with the numbers they have always had (WM_USER + 2000 to 2002). Progress
// and done reach the window as Qt events of these types (progress_relay.h);
// the stop goes into the export thread's own message queue. wParam is
// always 0 but for progress, lParam always 0.
#pragma once

#include <cstdint>

// wParam: station-days finished so far in the run, counting from 1.
inline constexpr uint32_t kWmOutLocalProgress = 3024;  // WM_OUTLOCAL_PROGRESS
inline constexpr uint32_t kWmOutLocalStop = 3025;      // WM_OUTLOCAL_STOP
inline constexpr uint32_t kWmOutLocalDone = 3026;      // WM_OUTLOCAL_DONE
