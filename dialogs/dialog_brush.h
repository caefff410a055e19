// The background colour of the plug-in's dialogs and of their controls.
#pragma once

#include <QColor>

const QColor& DialogBrush();
