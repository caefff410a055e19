/*
 * Builds a dialog from its template and runs it modally. The constructor creates the controls and
 * indexes them by id for Control; DoModal then lets the derived class fill them, sets the focus
 * and enters exec. Values that OnInitDialog reads must therefore be set between construction and
 * DoModal.
 */
#include "dialogs/template_dialog.h"

#include <QMessageBox>
#include <QPushButton>

#include "dialogs/dialog_brush.h"

namespace {

constexpr const char* kOkButtonText = "确定";

}  // namespace

TemplateDialog::TemplateDialog(int templateId, QWidget* parent, const ControlFactory& custom)
    : QDialog(parent), m_template(LoadDialogTemplate(templateId))
{
    if (!m_template) return;
    m_tabOrder = BuildDialog(*this, *m_template, custom);
    for (size_t i = 0; i < m_tabOrder.size(); ++i) {
        // Widget and template entry share the index i. Controls with the static id are left out,
        // so Control cannot find them.
        if (m_template->controls[i].id != kStaticControlId) m_controls[m_template->controls[i].id] = m_tabOrder[i];
    }
    ApplyDialogBrush(*this);
    if (auto* ok = Control<QPushButton>(kIdOk)) connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    if (auto* cancel = Control<QPushButton>(kIdCancel)) connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TemplateDialog::DoModal()
{
    if (!m_template) return QDialog::Rejected;
    OnInitDialog();
    // After OnInitDialog, which may disable controls: a disabled one is passed over.
    FocusFirstTabStop();
    return exec();
}

void TemplateDialog::FocusFirstTabStop()
{
    for (QWidget* control : m_tabOrder) {
        if ((control->focusPolicy() & Qt::TabFocus) && control->isEnabled()) {
            control->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

const DialogTemplate& TemplateDialog::Template() const
{
    static const DialogTemplate kNoTemplate;
    return m_template ? *m_template : kNoTemplate;
}

void TemplateDialog::ShowMessage(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, windowTitle(), text, QMessageBox::NoButton, this);
    box.addButton(QString::fromUtf8(kOkButtonText), QMessageBox::AcceptRole);
    box.exec();
}
