// The brush of the plug-in's dialogs: the dialog and every control on it,
// the lists' own background included, in RGB(239, 239, 255).
#pragma once

#include <QBrush>

class QWidget;

// Made when the library is loaded.
const QBrush& DialogBrush();

// Paints the dialog's background and the backgrounds of its controls (they
// take the dialog's palette) with the brush.
void ApplyDialogBrush(QWidget& dialog);
// The list's own background, for a list that carries a palette of its own.
void ApplyDialogBrushToList(QWidget& list);
