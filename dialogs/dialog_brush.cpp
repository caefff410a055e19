#include "frame/dialog_brush.h"

#include "core/plugin_state.h"

const QColor& DialogBrush()
{
    static const QColor brush(kDialogBrushRed, kDialogBrushGreen, kDialogBrushBlue);
    return brush;
}
