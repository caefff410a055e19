// Every control of the four templates at the pixel rectangle that its
// dialog units give with the template's font (AR PL SungtiL GB standing in
// for SimSun, 96 dpi): base units 6 x 12 at 9 pt and 5 x 9 at 7 pt, SimSun's
// own, so that dialog 1000 is 480 x 393 pixels as with SimSun. The figures
// are worked out from the templates (the units stand beside each), so that a
// wrong rounding, a swapped axis or a wrong font shows as a wrong rectangle.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <map>

#include "dialogs/dialog_brush.h"
#include "dialogs/dialog_builder.h"
#include "dialogs/dialog_template.h"
#include "dialogs/dialog_units.h"
#include "tests/support/modal_driver.h"

namespace {

struct DialogGeometry {
    int templateId;
    int baseWidth;
    int baseHeight;
    QSize client;
};

const DialogGeometry kDialogs[] = {
    {1000, 6, 12, {480, 393}},
    {1001, 6, 12, {288, 65}},
    {1002, 5, 9, {234, 43}},
    {1003, 6, 12, {332, 261}},
};

struct ControlGeometry {
    int templateId;
    int index;  // in template order
    int id;
    QRect pixels;
};

const ControlGeometry kControls[] = {
    {1000, 0, 2, {396, 35, 75, 21}},        // 退出 264, 23, 50, 14
    {1000, 1, 3, {396, 63, 75, 21}},        // 增加 264, 42, 50, 14
    {1000, 2, 4, {396, 92, 75, 21}},        // 删除 264, 61, 50, 14
    {1000, 3, 1000, {3, 8, 386, 215}},      // list 2, 5, 257, 143
    {1000, 4, 1004, {18, 369, 96, 15}},     // 测试数据写库 12, 246, 64, 10
    {1000, 5, 1, {396, 9, 75, 21}},         // 确认 264, 6, 50, 14
    {1000, 6, -1, {12, 249, 50, 12}},       // 数据库源 8, 166, 33, 8
    {1000, 7, 1005, {98, 245, 89, 21}},     // SOURCENAME 65, 163, 59, 14
    {1000, 8, -1, {12, 275, 62, 12}},       // 登录用户名 8, 183, 41, 8
    {1000, 9, 1006, {98, 272, 89, 21}},     // USER 65, 181, 59, 14
    {1000, 10, -1, {204, 275, 50, 12}},     // 登录口令 136, 183, 33, 8
    {1000, 11, 1007, {290, 272, 89, 21}},   // PASSWORD 193, 181, 59, 14
    {1000, 12, 5, {396, 119, 75, 21}},      // 属性 264, 79, 50, 14
    {1000, 13, -1, {204, 249, 78, 12}},     // 前缀名 136, 166, 52, 8
    {1000, 14, 1008, {290, 245, 89, 21}},   // PRENAME 193, 163, 59, 14
    {1000, 15, 1009, {210, 368, 96, 15}},   // 异常数据写库 140, 245, 64, 10
    {1000, 16, 1011, {18, 330, 96, 15}},    // type 0: 12, 220, 64, 10
    {1000, 17, 1012, {128, 330, 132, 15}},  // type 1: 85, 220, 88, 10
    {1000, 18, 1013, {275, 330, 72, 15}},   // type 2: 183, 220, 48, 10
    {1000, 19, -1, {3, 309, 386, 50}},      // 数据库类型 2, 206, 257, 33
    {1000, 20, -1, {3, 227, 387, 77}},      // 数据源相关参数 2, 151, 258, 51
    {1001, 0, 1, {209, 6, 75, 21}},         // 确认 139, 4, 50, 14
    {1001, 1, 2, {209, 33, 75, 21}},        // 取消 139, 22, 50, 14
    {1001, 2, -1, {8, 9, 44, 12}},          // RTU列表 5, 6, 29, 8
    {1001, 3, -1, {9, 36, 50, 12}},         // 输出站号 6, 24, 33, 8
    {1001, 4, 1002, {66, 33, 129, 21}},     // code 44, 22, 86, 14
    {1001, 5, 1003, {66, 5, 131, 203}},     // RTU combo 44, 3, 87, 135
    {1002, 0, 4004, {14, 2, 209, 17}},      // bar 11, 2, 167, 15
    {1002, 1, 4005, {86, 21, 65, 18}},      // 停止 69, 19, 52, 16
    {1003, 0, -1, {11, 8, 50, 12}},         // 站点列表 7, 5, 33, 8
    {1003, 1, 1201, {9, 26, 227, 155}},     // stations 6, 17, 151, 103
    {1003, 2, 1202, {248, 27, 75, 21}},     // 全选 165, 18, 50, 14
    {1003, 3, 1203, {248, 59, 75, 21}},     // 放弃 165, 39, 50, 14
    {1003, 4, 1, {248, 92, 75, 21}},        // 导出数据 165, 61, 50, 14
    {1003, 5, 2, {248, 120, 75, 21}},       // 退出 165, 80, 50, 14
    {1003, 6, -1, {11, 200, 50, 12}},       // 起始时间 7, 133, 33, 8
    {1003, 7, 1135, {68, 194, 168, 23}},    // start 45, 129, 112, 15
    {1003, 8, -1, {11, 233, 50, 12}},       // 结束时间 7, 155, 33, 8
    {1003, 9, 1142, {68, 228, 168, 23}},    // end 45, 152, 112, 15
};

constexpr int kButtonTextMargin = 6;

class DialogGeometryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { huxtest::TestApplication(); }

    struct Built {
        std::unique_ptr<QDialog> dialog = std::make_unique<QDialog>();
        DialogTemplate dialogTemplate;
        std::vector<QWidget*> controls;
    };

    static Built Build(int templateId)
    {
        Built built;
        std::optional<DialogTemplate> loaded = LoadDialogTemplate(templateId);
        EXPECT_TRUE(loaded) << templateId;
        if (!loaded) return built;
        built.dialogTemplate = *loaded;
        built.controls = BuildDialog(*built.dialog, built.dialogTemplate);
        return built;
    }
};

TEST_F(DialogGeometryTest, EachTemplateHasTheBaseUnitsAndClientSizeOfItsFont)
{
    for (const DialogGeometry& expected : kDialogs) {
        const Built built = Build(expected.templateId);
        const QFont font = built.dialog->font();
        EXPECT_EQ(QFontInfo(font).family(), "AR PL SungtiL GB") << expected.templateId;
        const DialogBaseUnits base = BaseUnitsOf(font);
        EXPECT_EQ(base.width, expected.baseWidth) << expected.templateId;
        EXPECT_EQ(base.height, expected.baseHeight) << expected.templateId;
        EXPECT_EQ(built.dialog->size(), expected.client) << expected.templateId;
        EXPECT_EQ(built.dialog->minimumSize(), built.dialog->maximumSize()) << "fixed size " << expected.templateId;
    }
}

TEST_F(DialogGeometryTest, EveryControlLiesWhereItsDialogUnitsPutIt)
{
    std::map<int, size_t> checked;
    for (const ControlGeometry& expected : kControls) {
        const Built built = Build(expected.templateId);
        ASSERT_LT(static_cast<size_t>(expected.index), built.controls.size()) << expected.templateId;
        const ControlTemplate& control = built.dialogTemplate.controls[static_cast<size_t>(expected.index)];
        const QWidget* widget = built.controls[static_cast<size_t>(expected.index)];
        const std::string where = std::to_string(expected.templateId) + " #" + std::to_string(expected.index);
        EXPECT_EQ(control.id, expected.id) << where;
        EXPECT_EQ(widget->property(kTemplateRectProperty).toRect(), expected.pixels) << where;
        if (qobject_cast<const QComboBox*>(widget)) {
            // Closed, it is as tall as its edit field; the list drops into the rest.
            EXPECT_EQ(widget->pos(), expected.pixels.topLeft()) << where;
            EXPECT_EQ(widget->width(), expected.pixels.width()) << where;
            EXPECT_LT(widget->height(), expected.pixels.height()) << where;
        } else {
            EXPECT_EQ(widget->geometry(), expected.pixels) << where;
        }
        ++checked[expected.templateId];
    }
    for (const DialogGeometry& dialog : kDialogs)
        EXPECT_EQ(checked[dialog.templateId], Build(dialog.templateId).dialogTemplate.controls.size())
            << "every control of " << dialog.templateId << " is in the table";
}

// Nothing is cut: every text fits the control it labels, in the stand-in
// font (the labels of the database types above all).
TEST_F(DialogGeometryTest, EveryTextFitsItsControl)
{
    for (const DialogGeometry& dialog : kDialogs) {
        const Built built = Build(dialog.templateId);
        for (size_t i = 0; i < built.controls.size(); ++i) {
            const QWidget* widget = built.controls[i];
            const QString& text = built.dialogTemplate.controls[i].text;
            int needed = 0;
            if (qobject_cast<const QPushButton*>(widget)) {
                // A push button's size hint has a minimum width of the style's.
                needed = widget->fontMetrics().horizontalAdvance(text) + 2 * kButtonTextMargin;
            } else if (qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLabel*>(widget)) {
                needed = widget->sizeHint().width();
            }
            EXPECT_LE(needed, widget->width()) << dialog.templateId << " #" << i << " " << text.toStdString();
        }
    }
}

// The screen's scale, 1 unless the test is run at another dpi
// (HUX_TEST_SCREEN_SCALE, which the run at 144 dpi sets to 1.5).
qreal ExpectedScreenScale()
{
    const QByteArray scale = qgetenv("HUX_TEST_SCREEN_SCALE");
    return scale.isEmpty() ? 1.0 : scale.toDouble();
}

// At any dpi the dialogs keep their size in dialog pixels and the screen
// scales them whole: the image is the dialog's size times the screen's
// scale, and every control lies inside the dialog.
TEST_F(DialogGeometryTest, TheScreenScalesEachDialogWhole)
{
    const qreal scale = ExpectedScreenScale();
    for (const DialogGeometry& expected : kDialogs) {
        const Built built = Build(expected.templateId);
        EXPECT_DOUBLE_EQ(built.dialog->devicePixelRatioF(), scale) << expected.templateId;
        const QImage image = built.dialog->grab().toImage();
        EXPECT_EQ(image.size(), (QSizeF(built.dialog->size()) * scale).toSize()) << expected.templateId;
        for (size_t i = 0; i < built.controls.size(); ++i) {
            EXPECT_TRUE(built.dialog->rect().contains(built.controls[i]->geometry()))
                << expected.templateId << " #" << i;
        }
    }
}

struct GroupBoxCase {
    int index;  // in template order
    const char* title;
};

const GroupBoxCase kGroupBoxes[] = {
    {19, "数据库类型"},      // 2, 206, 257, 33
    {20, "数据源相关参数"},  // 2, 151, 258, 51
};

const QColor kBrush(239, 239, 255);
// Rows below a title's line of text that the test looks at too: above the
// controls that the boxes frame.
constexpr int kBelowTitle = 4;

// The first row from the top of the column, within the rows given, whose
// pixel is not the brush; -1 for none.
int FirstInkRow(const QImage& image, int x, int top, int bottom)
{
    for (int y = top; y < bottom; ++y) {
        if (image.pixelColor(x, y) != kBrush) return y;
    }
    return -1;
}

// The rows, within the rectangle, that hold a pixel other than the brush.
std::pair<int, int> InkRows(const QImage& image, const QRect& area)
{
    int first = -1;
    int last = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixelColor(x, y) == kBrush) continue;
            if (first < 0) first = y;
            last = y;
            break;
        }
    }
    return {first, last};
}

// A group box's title begins at the template's top and the frame line runs
// through its middle, half a line of text down; inside the frame the
// dialog's brush shows, as on every other surface.
TEST_F(DialogGeometryTest, GroupBoxTitlesSitOnTheFrameLineAndTheirInsideIsTheBrush)
{
    Built built = Build(1000);
    ApplyDialogBrush(*built.dialog);
    const QImage image = built.dialog->grab().toImage();
    for (const GroupBoxCase& c : kGroupBoxes) {
        const QWidget* box = built.controls[static_cast<size_t>(c.index)];
        const QString& title = built.dialogTemplate.controls[static_cast<size_t>(c.index)].text;
        EXPECT_EQ(title.toStdString(), c.title);
        const QRect rect = box->geometry();
        const int textHeight = box->fontMetrics().height();
        const int lineY = rect.top() + textHeight / 2;
        EXPECT_EQ(FirstInkRow(image, rect.right() - 10, rect.top(), rect.bottom()), lineY) << c.title << " frame line";
        const QRect titleArea(rect.left() + 2, rect.top(), box->fontMetrics().horizontalAdvance(title) + 20,
                              textHeight);
        const auto [inkTop, inkBottom] = InkRows(image, titleArea.adjusted(0, 0, 0, kBelowTitle));
        EXPECT_GE(inkTop, rect.top()) << c.title;
        EXPECT_LT(inkTop, lineY) << c.title << ": the title reaches above the line";
        EXPECT_GT(inkBottom, lineY + 1) << c.title << ": and below it";
        // A glyph of the face may reach one row past its descent.
        EXPECT_LE(inkBottom, rect.top() + textHeight) << c.title;
        for (const QPoint inside :
             {QPoint(rect.left() + 6, rect.bottom() - 6), QPoint(rect.right() - 6, rect.top() + textHeight + 4),
              QPoint(rect.left() + 6, rect.top() + textHeight + 4)})
            EXPECT_EQ(image.pixelColor(inside), kBrush) << c.title << " at " << inside.x() << "," << inside.y();
    }
}

TEST(DialogUnitsTest, MulDivRoundsHalvesAwayFromZero)
{
    struct Case {
        int a, b, c, result;
    };
    const Case cases[] = {
        {50, 7, 4, 88},
        {23, 14, 8, 40},
        {14, 14, 8, 25},
        {29, 7, 4, 51},
        {0, 7, 4, 0},
        {-50, 7, 4, -88},
        {50, -7, 4, -88},
        {50, 7, -4, -88},
        {-50, 7, -4, 88},
        {1, 1, 0, -1},
        {9, 96, 72, 12},
        {7, 96, 72, 9},
        {2000000000, 3, 4, 1500000000},
        {2000000000, 3, 2, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.result) << c.a << "*" << c.b << "/" << c.c;
}

}  // namespace
