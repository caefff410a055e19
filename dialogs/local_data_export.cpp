#include "dialogs/local_data_export.h"

#include "dialogs/gui_thread.h"
#include "dialogs/out_local_data_dlg.h"

// Modal to the host's window only: a run's progress window stays usable
// while the dialog is open, so that its Stop can be reached.
void ExportLocalData(const LocalExportCalls& calls)
{
    if (!OnGuiThread()) return;
    const OwnedDialog<COutLocalDataDlg> dialog(HostMainWidget());
    dialog->setWindowModality(Qt::WindowModal);
    dialog->m_calls = calls;
    dialog->DoModal();
}
