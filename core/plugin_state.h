// Process-wide state of the plug-in that several subsystems share.
#pragma once

#include <string>

#include "base/mutex.h"

// The current directory when the library was loaded; SLData lives there.
std::string WorkingDirectory();
// Records the working directory and creates its SLData folder when no entry
// of that name exists (done at load; tests call it again after a chdir).
void RecordWorkingDirectory();

inline constexpr const char* kLocalDataFolder = "SLData";

// The one re-entrant lock held around every use of the external database
// connection: its connect and close, and each statement from its execution
// until its result is read and it is given back.
RecursiveMutex& ExtDBLock();

// Background colour of the plug-in's dialogs and their controls.
inline constexpr int kDialogBrushRed = 239;
inline constexpr int kDialogBrushGreen = 239;
inline constexpr int kDialogBrushBlue = 255;
