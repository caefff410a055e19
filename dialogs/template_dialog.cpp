#include "dialogs/template_dialog.h"

#include <QMessageBox>
#include <QPushButton>
#include <stdexcept>
#include <string>

#include "dialogs/dialog_brush.h"

namespace {

constexpr const char* kOkButtonText = "确定";

DialogTemplate TemplateOrThrow(int templateId)
{
    std::optional<DialogTemplate> dialogTemplate = LoadDialogTemplate(templateId);
    if (!dialogTemplate) throw std::runtime_error("no dialog template " + std::to_string(templateId));
    return std::move(*dialogTemplate);
}

}  // namespace

TemplateDialog::TemplateDialog(int templateId, QWidget* parent, const ControlFactory& custom)
    : QDialog(parent), m_template(TemplateOrThrow(templateId))
{
    const std::vector<QWidget*> controls = BuildDialog(*this, m_template, custom);
    for (size_t i = 0; i < controls.size(); ++i) {
        if (m_template.controls[i].id != kStaticControlId) m_controls[m_template.controls[i].id] = controls[i];
    }
    ApplyDialogBrush(*this);
    if (auto* ok = Control<QPushButton>(kIdOk)) connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    if (auto* cancel = Control<QPushButton>(kIdCancel)) connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TemplateDialog::DoModal()
{
    OnInitDialog();
    return exec();
}

void TemplateDialog::ShowMessage(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, windowTitle(), text, QMessageBox::NoButton, this);
    box.addButton(QString::fromUtf8(kOkButtonText), QMessageBox::AcceptRole);
    box.exec();
}
