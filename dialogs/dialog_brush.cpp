#include "dialogs/dialog_brush.h"

#include <QPalette>
#include <QWidget>

#include "core/plugin_state.h"

namespace {

// The roles on which dialogs and controls paint their backgrounds: the
// dialog and labels (window), buttons and combo boxes (button), edits and
// lists (base).
constexpr QPalette::ColorRole kBackgroundRoles[] = {QPalette::Window, QPalette::Button, QPalette::Base,
                                                    QPalette::AlternateBase};

void PaintRoles(QWidget& widget)
{
    QPalette palette = widget.palette();
    for (const QPalette::ColorRole role : kBackgroundRoles) palette.setBrush(role, DialogBrush());
    widget.setPalette(palette);
}

}  // namespace

const QBrush& DialogBrush()
{
    static const QBrush brush(QColor(kDialogBrushRed, kDialogBrushGreen, kDialogBrushBlue));
    return brush;
}

void ApplyDialogBrush(QWidget& dialog)
{
    PaintRoles(dialog);
    dialog.setAutoFillBackground(true);
}

void ApplyDialogBrushToList(QWidget& list)
{
    PaintRoles(list);
}
