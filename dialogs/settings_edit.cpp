#include "dialogs/settings_edit.h"

#include "dialogs/gui_thread.h"
#include "dialogs/output_point_dlg.h"

void EditSettings(const std::function<void(const SettingsValues&)>& applyConfirmed)
{
    if (!OnGuiThread()) return;
    const OwnedDialog<COutputPointDlg> dialog(HostMainWidget());
    dialog->m_values = CurrentSettings();
    const int result = dialog->DoModal();
    // A dialog that its owner took down with it counts as cancelled.
    if (!dialog.get() || result != QDialog::Accepted) return;
    applyConfirmed(dialog->m_values);
}
