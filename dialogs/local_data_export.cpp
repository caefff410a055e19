/*
 * Runs the export options dialog modally, giving it the frame's calls before it opens.
 */
#include "dialogs/local_data_export.h"

#include "dialogs/gui_thread.h"
#include "dialogs/out_local_data_dlg.h"

void ExportLocalData(const LocalExportCalls& calls)
{
    if (!OnGuiThread()) return;
    const OwnedDialog<COutLocalDataDlg> dialog(HostMainWidget());
    dialog->m_calls = calls;
    dialog->DoModal();
}
