// The re-export behind OutLocalData: the export options dialog, shown
// modally over the host's main window (and modal to it alone); an export
// confirmed there goes on in the background with its progress dialog after
// this returns.
#pragma once

#include "dialogs/local_export_calls.h"

// Outside the GUI thread of a widget application nothing is shown.
void ExportLocalData(const LocalExportCalls& calls);
