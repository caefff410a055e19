#include "dialogs/settings_edit.h"

#include "dialogs/gui_thread.h"
#include "dialogs/output_point_dlg.h"

namespace {

void FillDialog(COutputPointDlg& dialog, const SettingsValues& settings)
{
    dialog.m_testData = settings.testData;
    dialog.m_errorData = settings.errorData;
    dialog.m_sourceName = settings.sourceName;
    dialog.m_preName = settings.preName;
    dialog.m_user = settings.user;
    dialog.m_password = settings.password;
    dialog.m_type = settings.type;
}

SettingsValues ValuesOf(const COutputPointDlg& dialog)
{
    SettingsValues values;
    values.testData = dialog.m_testData;
    values.errorData = dialog.m_errorData;
    values.sourceName = dialog.m_sourceName;
    values.preName = dialog.m_preName;
    values.user = dialog.m_user;
    values.password = dialog.m_password;
    values.type = dialog.m_type;
    return values;
}

}  // namespace

void EditSettings(const std::function<void(const SettingsValues&)>& applyConfirmed)
{
    if (!OnGuiThread()) return;
    const OwnedDialog<COutputPointDlg> dialog(HostMainWidget());
    FillDialog(*dialog.get(), CurrentSettings());
    const int result = dialog->DoModal();
    // A dialog that its owner took down with it counts as cancelled.
    if (!dialog.get() || result != QDialog::Accepted) return;
    applyConfirmed(ValuesOf(*dialog.get()));
}
