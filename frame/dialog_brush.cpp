/*
 * Builds one shared dialog colour on the first call and returns it by reference.
 */
#include "frame/dialog_brush.h"

#include "frame/plugin_state.h"

const QColor& DialogBrush()
{
    static const QColor brush(kDialogBrushRed, kDialogBrushGreen, kDialogBrushBlue);
    return brush;
}
