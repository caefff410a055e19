#include "dialogs/dialog_units.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <cstdint>

namespace {

constexpr const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int kAlphabetLength = 52;
constexpr int kHorizontalUnitsPerBase = 4;
constexpr int kVerticalUnitsPerBase = 8;
constexpr int kPointsPerInch = 72;
constexpr int kDefaultDpi = 96;

struct StandIn {
    const char* face;
    const char* standIn;
};

// SimSun is not found on Linux; a Song face whose base units at 9 and 7
// points are SimSun's stands in, so that the dialogs keep their size.
const StandIn kStandIns[] = {
    {"宋体", "AR PL SungtiL GB"},
    {"SimSun", "AR PL SungtiL GB"},
};

int ScreenDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInchY()) : kDefaultDpi;
}

}  // namespace

int MulDiv(int a, int b, int c)
{
    if (c == 0) return -1;
    const int64_t product = static_cast<int64_t>(a) * b;
    // Widened before the sign is turned, since the negative of INT_MIN does not fit an int.
    const int64_t divisor = c < 0 ? -static_cast<int64_t>(c) : c;
    const int64_t signedProduct = c < 0 ? -product : product;
    const int64_t half = divisor / 2;
    // Integer division cuts towards zero, so half the divisor is first added away from zero: 7 * 6
    // / 4 becomes (42 + 2) / 4 = 11, and -7 * 6 / 4 becomes -11.
    const int64_t quotient = signedProduct >= 0 ? (signedProduct + half) / divisor : (signedProduct - half) / divisor;
    if (quotient > INT32_MAX || quotient < INT32_MIN) return -1;
    return static_cast<int>(quotient);
}

DialogBaseUnits BaseUnitsOf(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int alphabet = metrics.horizontalAdvance(QString::fromLatin1(kAlphabet));
    // Adding 26 rounds to the nearest pixel: an alphabet 390 pixels wide gives 416 / 52 = 8.
    return {(alphabet + kAlphabetLength / 2) / kAlphabetLength, metrics.height()};
}

QRect UnitsToPixels(const QRect& units, DialogBaseUnits base)
{
    // Position and size are rounded separately: with a base width of 6, x 1 and width 1 give 2
    // pixels each, while 2 units at once give 3.
    return QRect(MulDiv(units.x(), base.width, kHorizontalUnitsPerBase),
                 MulDiv(units.y(), base.height, kVerticalUnitsPerBase),
                 MulDiv(units.width(), base.width, kHorizontalUnitsPerBase),
                 MulDiv(units.height(), base.height, kVerticalUnitsPerBase));
}

QSize UnitsToPixels(const QSize& units, DialogBaseUnits base)
{
    return QSize(MulDiv(units.width(), base.width, kHorizontalUnitsPerBase),
                 MulDiv(units.height(), base.height, kVerticalUnitsPerBase));
}

QFont TemplateFont(const QString& face, int pointSize)
{
    QString family = face;
    for (const StandIn& entry : kStandIns) {
        if (face == QString::fromUtf8(entry.face)) family = QString::fromUtf8(entry.standIn);
    }
    QFont font(family);
    // 9 points at 96 dpi give 864 / 72 = 12 pixels.
    font.setPixelSize(MulDiv(pointSize, ScreenDpi(), kPointsPerInch));
    return font;
}
