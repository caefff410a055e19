// The base of the plug-in's dialogs: a dialog built from one of its
// templates and painted with the dialog brush. The button with id 1 runs
// OnOK, the one with id 2 cancels, as the ids IDOK and IDCANCEL do; so do
// Escape and the close box. It opens with the focus on its first tab stop;
// Enter presses the button that has the focus, or else the default button.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <map>
#include <optional>
#include <vector>

#include "dialogs/dialog_builder.h"
#include "dialogs/dialog_template.h"

inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

class TemplateDialog : public QDialog {
    Q_OBJECT

public:
    // A template that the plug-in lacks gives a dialog without controls,
    // which DoModal does not open.
    TemplateDialog(int templateId, QWidget* parent, const ControlFactory& custom = {});

    // Initialises the dialog (OnInitDialog), then runs it modally; gives
    // QDialog::Accepted or QDialog::Rejected (at once, without a template).
    int DoModal();
    bool HasTemplate() const { return m_template.has_value(); }

    // The control of that id, when it is a widget of that class.
    template <class Widget>
    Widget* Control(int id) const
    {
        const auto found = m_controls.find(id);
        return found == m_controls.end() ? nullptr : qobject_cast<Widget*>(found->second);
    }

    // Empty without one.
    const DialogTemplate& Template() const;

protected:
    virtual void OnInitDialog() {}
    virtual void OnOK() { accept(); }

    // A message with an OK button over the dialog, under the dialog's caption.
    void ShowMessage(const QString& text);

private:
    // The first enabled control that Tab reaches, not the default button
    // that a QDialog would otherwise give the focus to at open.
    void FocusFirstTabStop();

    std::optional<DialogTemplate> m_template;
    std::map<int, QWidget*> m_controls;
    std::vector<QWidget*> m_tabOrder;
};

// A dialog made on the heap under an owner window that may go first (the
// owner deletes its children): deleted here unless the owner did.
template <class Dialog>
class OwnedDialog {
public:
    explicit OwnedDialog(QWidget* owner) : m_dialog(new Dialog(owner)) {}
    ~OwnedDialog() { delete m_dialog.data(); }
    OwnedDialog(const OwnedDialog&) = delete;
    OwnedDialog& operator=(const OwnedDialog&) = delete;

    // Null once the owner has deleted the dialog.
    Dialog* get() const { return m_dialog.data(); }
    Dialog* operator->() const { return m_dialog.data(); }

private:
    QPointer<Dialog> m_dialog;
};
