#include "dialogs/dialog_builder.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <algorithm>

#include "dialogs/dialog_units.h"
#include "dialogs/template_button_style.h"
#include "dialogs/template_group_box.h"

namespace {

constexpr int kListRowPadding = 4;

// Radio buttons from one that starts a group up to the next control that
// starts one are exclusive, as the dialog manager's auto radio buttons are.
class RadioGroups {
public:
    explicit RadioGroups(QDialog& dialog) : m_dialog(dialog) {}

    void Add(const ControlTemplate& control, QWidget* widget)
    {
        if (control.HasStyle("group")) m_group = nullptr;
        auto* radio = qobject_cast<QRadioButton*>(widget);
        if (!radio) return;
        if (!m_group) m_group = new QButtonGroup(&m_dialog);
        m_group->addButton(radio, static_cast<int>(m_group->buttons().size()));
    }

private:
    QDialog& m_dialog;
    QButtonGroup* m_group = nullptr;
};

QWidget* MakeButton(const ControlTemplate& control, QWidget* parent)
{
    auto* button = new QPushButton(control.text, parent);
    button->setDefault(control.kind == ControlKind::defPushButton);
    return button;
}

// A report-style list view: a table of rows under column headings.
QWidget* MakeListView(const ControlTemplate& control, QWidget* parent)
{
    auto* list = new QTableWidget(parent);
    list->verticalHeader()->hide();
    list->horizontalHeader()->setVisible(control.HasStyle("report"));
    list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list->horizontalHeader()->setHighlightSections(false);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setShowGrid(false);
    list->setWordWrap(false);
    // Rows as dense as a list control's: a line of text and a little room.
    list->verticalHeader()->setMinimumSectionSize(list->fontMetrics().height());
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + kListRowPadding);
    return list;
}

QWidget* MakeComboBox(const ControlTemplate& control, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setEditable(control.HasStyle("dropdown"));
    combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

QWidget* MakeDateTimePicker(const ControlTemplate& control, QWidget* parent)
{
    auto* picker = new QDateTimeEdit(parent);
    picker->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    if (control.HasStyle("rightalign")) picker->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return picker;
}

QWidget* MakeProgressBar(const ControlTemplate&, QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setTextVisible(false);
    return bar;
}

// An edit of a resource script carries a border unless told otherwise.
QWidget* MakeEdit(const ControlTemplate& control, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    if (control.HasStyle("password")) edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QWidget* MakeStandardControl(const ControlTemplate& control, QWidget* parent)
{
    switch (control.kind) {
    case ControlKind::pushButton:
    case ControlKind::defPushButton:
        return MakeButton(control, parent);
    case ControlKind::checkBox:
        return new QCheckBox(control.text, parent);
    case ControlKind::radioButton:
        return new QRadioButton(control.text, parent);
    case ControlKind::groupBox:
        return new TemplateGroupBox(control.text, parent);
    case ControlKind::label:
        return new QLabel(control.text, parent);
    case ControlKind::edit:
        return MakeEdit(control, parent);
    case ControlKind::listView:
        return MakeListView(control, parent);
    case ControlKind::comboBox:
        return MakeComboBox(control, parent);
    case ControlKind::listBox:
        return new QListWidget(parent);
    case ControlKind::dateTimePicker:
        return MakeDateTimePicker(control, parent);
    case ControlKind::progressBar:
        return MakeProgressBar(control, parent);
    }
    return new QWidget(parent);
}

// A list view, list box or progress bar has a frame only with a border.
void SetFrame(const ControlTemplate& control, QWidget* widget)
{
    auto* frame = qobject_cast<QFrame*>(widget);
    const bool framed = control.kind == ControlKind::listView || control.kind == ControlKind::listBox ||
                        control.kind == ControlKind::progressBar;
    if (frame && framed && !control.HasStyle("border")) frame->setFrameShape(QFrame::NoFrame);
}

// The closed combo box is as tall as its edit field; the rest of the
// rectangle is the room of its drop-down list.
void PlaceControl(const ControlTemplate& control, QWidget* widget, const QRect& pixels)
{
    widget->setProperty(kTemplateRectProperty, pixels);
    auto* combo = qobject_cast<QComboBox*>(widget);
    if (!combo) {
        widget->setGeometry(pixels);
        return;
    }
    const int closedHeight = std::min(combo->sizeHint().height(), pixels.height());
    combo->setGeometry(pixels.x(), pixels.y(), pixels.width(), closedHeight);
    const int itemHeight = std::max(1, combo->fontMetrics().height());
    combo->setMaxVisibleItems(std::max(1, (pixels.height() - closedHeight) / itemHeight));
}

// A group box lies under the controls it frames and lets the mouse through
// to them, as the dialog manager's group boxes do; it comes late in the
// template, so it would otherwise lie on top.
void SendToBack(const ControlTemplate& control, QWidget* widget)
{
    if (control.kind != ControlKind::groupBox) return;
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    widget->lower();
}

// Made after the controls, so that the dialog frees it after them.
void UseTemplateButtonStyle(QDialog& dialog, const std::vector<QWidget*>& controls)
{
    auto* style = new TemplateButtonStyle(&dialog);
    for (QWidget* widget : controls) {
        if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget)) widget->setStyle(style);
    }
}

Qt::WindowFlags DialogFlags(const DialogTemplate& dialogTemplate)
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    if (dialogTemplate.styles.count("caption")) flags |= Qt::WindowTitleHint;
    if (dialogTemplate.styles.count("sysmenu")) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    return flags;
}

}  // namespace

std::vector<QWidget*> BuildDialog(QDialog& dialog, const DialogTemplate& dialogTemplate, const ControlFactory& custom)
{
    const QFont font = TemplateFont(dialogTemplate.fontFace, dialogTemplate.pointSize);
    const DialogBaseUnits base = BaseUnitsOf(font);
    dialog.setWindowFlags(DialogFlags(dialogTemplate));
    dialog.setWindowTitle(dialogTemplate.caption);
    dialog.setFont(font);
    dialog.setFixedSize(UnitsToPixels(dialogTemplate.units, base));

    std::vector<QWidget*> controls;
    RadioGroups groups(dialog);
    QWidget* previous = nullptr;
    for (const ControlTemplate& control : dialogTemplate.controls) {
        QWidget* widget = custom ? custom(control, &dialog) : nullptr;
        if (!widget) widget = MakeStandardControl(control, &dialog);
        widget->setProperty(kControlIdProperty, control.id);
        SetFrame(control, widget);
        PlaceControl(control, widget, UnitsToPixels(control.units, base));
        SendToBack(control, widget);
        groups.Add(control, widget);
        if (previous && widget->focusPolicy() != Qt::NoFocus) QWidget::setTabOrder(previous, widget);
        if (widget->focusPolicy() != Qt::NoFocus) previous = widget;
        controls.push_back(widget);
    }
    UseTemplateButtonStyle(dialog, controls);
    return controls;
}
