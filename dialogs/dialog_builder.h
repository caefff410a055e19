// Turns a dialog template into Qt widgets: the dialog gets the template's
// caption, font and fixed client size, and one child per control at the
// pixel rectangle that the control's dialog units give with that font.
#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "dialogs/dialog_template.h"

// A widget of the dialog's own for a control (as a dialog binds a control
// to a class of its own), or null for the standard widget of its kind.
using ControlFactory = std::function<QWidget*(const ControlTemplate& control, QWidget* parent)>;

// The property of every built control that holds its template rectangle in
// pixels (a combo box is as tall as its edit field, its drop-down list
// reaches down to the bottom of that rectangle).
inline constexpr const char* kTemplateRectProperty = "templateRect";
// The property that holds the control's id.
inline constexpr const char* kControlIdProperty = "controlId";

// Builds the controls in template order, which makes it the tab order, and
// gives them in that order.
std::vector<QWidget*> BuildDialog(QDialog& dialog, const DialogTemplate& dialogTemplate,
                                  const ControlFactory& custom = {});
