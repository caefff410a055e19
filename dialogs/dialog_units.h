// Dialog units to pixels, as Windows converts them: the base units are the
// average character width, (width of "A".."Z" "a".."z" + 26) / 52 in whole
// pixels, and the line height of the dialog's font; x and widths scale by
// base width / 4, y and heights by base height / 8, each rounded as MulDiv
// rounds.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

// a * b / c rounded to the nearest integer, halves away from zero, with a
// 64-bit product; -1 when c is 0 or the result overflows, as the Windows
// function gives.
int MulDiv(int a, int b, int c);

struct DialogBaseUnits {
    int width = 0;
    int height = 0;
};

DialogBaseUnits BaseUnitsOf(const QFont& font);
QRect UnitsToPixels(const QRect& units, DialogBaseUnits base);
QSize UnitsToPixels(const QSize& units, DialogBaseUnits base);

// The font of a template: its face, or the face that stands in for it on
// this system (AR PL SungtiL GB for SimSun), at the pixel height Windows
// gives the point size on a screen of the primary screen's logical dpi.
QFont TemplateFont(const QString& face, int pointSize);
