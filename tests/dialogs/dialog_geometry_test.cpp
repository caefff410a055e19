// Every control of the four templates at the pixel rectangle that its
// dialog units give with the template's font (WenQuanYi Micro Hei standing
// in for SimSun, 96 dpi): base units 7 x 14 at 9 pt and 5 x 10 at 7 pt.
// The figures are worked out by hand from the templates, so that a wrong
// rounding, a swapped axis or a wrong font shows as a wrong rectangle.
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
    {1000, 7, 14, {560, 459}},
    {1001, 7, 14, {336, 75}},
    {1002, 5, 10, {234, 48}},
    {1003, 7, 14, {387, 305}},
};

struct ControlGeometry {
    int templateId;
    int index;  // in template order
    int id;
    QRect pixels;
};

const ControlGeometry kControls[] = {
    {1000, 0, 2, {462, 40, 88, 25}},        // 退出 264, 23, 50, 14
    {1000, 1, 3, {462, 74, 88, 25}},        // 增加 264, 42, 50, 14
    {1000, 2, 4, {462, 107, 88, 25}},       // 删除 264, 61, 50, 14
    {1000, 3, 1000, {4, 9, 450, 250}},      // list 2, 5, 257, 143
    {1000, 4, 1004, {21, 431, 112, 18}},    // 测试数据写库 12, 246, 64, 10
    {1000, 5, 1, {462, 11, 88, 25}},        // 确认 264, 6, 50, 14
    {1000, 6, -1, {14, 291, 58, 14}},       // 数据库源 8, 166, 33, 8
    {1000, 7, 1005, {114, 285, 103, 25}},   // SOURCENAME 65, 163, 59, 14
    {1000, 8, -1, {14, 320, 72, 14}},       // 登录用户名 8, 183, 41, 8
    {1000, 9, 1006, {114, 317, 103, 25}},   // USER 65, 181, 59, 14
    {1000, 10, -1, {238, 320, 58, 14}},     // 登录口令 136, 183, 33, 8
    {1000, 11, 1007, {338, 317, 103, 25}},  // PASSWORD 193, 181, 59, 14
    {1000, 12, 5, {462, 138, 88, 25}},      // 属性 264, 79, 50, 14
    {1000, 13, -1, {238, 291, 91, 14}},     // 前缀名 136, 166, 52, 8
    {1000, 14, 1008, {338, 285, 103, 25}},  // PRENAME 193, 163, 59, 14
    {1000, 15, 1009, {245, 429, 112, 18}},  // 异常数据写库 140, 245, 64, 10
    {1000, 16, 1011, {21, 385, 112, 18}},   // type 0: 12, 220, 64, 10
    {1000, 17, 1012, {149, 385, 154, 18}},  // type 1: 85, 220, 88, 10
    {1000, 18, 1013, {320, 385, 84, 18}},   // type 2: 183, 220, 48, 10
    {1000, 19, -1, {4, 361, 450, 58}},      // 数据库类型 2, 206, 257, 33
    {1000, 20, -1, {4, 264, 452, 89}},      // 数据源相关参数 2, 151, 258, 51
    {1001, 0, 1, {243, 7, 88, 25}},         // 确认 139, 4, 50, 14
    {1001, 1, 2, {243, 39, 88, 25}},        // 取消 139, 22, 50, 14
    {1001, 2, -1, {9, 11, 51, 14}},         // RTU列表 5, 6, 29, 8
    {1001, 3, -1, {11, 42, 58, 14}},        // 输出站号 6, 24, 33, 8
    {1001, 4, 1002, {77, 39, 151, 25}},     // code 44, 22, 86, 14
    {1001, 5, 1003, {77, 5, 152, 236}},     // RTU combo 44, 3, 87, 135
    {1002, 0, 4004, {14, 3, 209, 19}},      // bar 11, 2, 167, 15
    {1002, 1, 4005, {86, 24, 65, 20}},      // 停止 69, 19, 52, 16
    {1003, 0, -1, {12, 9, 58, 14}},         // 站点列表 7, 5, 33, 8
    {1003, 1, 1201, {11, 30, 264, 180}},    // stations 6, 17, 151, 103
    {1003, 2, 1202, {289, 32, 88, 25}},     // 全选 165, 18, 50, 14
    {1003, 3, 1203, {289, 68, 88, 25}},     // 放弃 165, 39, 50, 14
    {1003, 4, 1, {289, 107, 88, 25}},       // 导出数据 165, 61, 50, 14
    {1003, 5, 2, {289, 140, 88, 25}},       // 退出 165, 80, 50, 14
    {1003, 6, -1, {12, 233, 58, 14}},       // 起始时间 7, 133, 33, 8
    {1003, 7, 1135, {79, 226, 196, 26}},    // start 45, 129, 112, 15
    {1003, 8, -1, {12, 271, 58, 14}},       // 结束时间 7, 155, 33, 8
    {1003, 9, 1142, {79, 266, 196, 26}},    // end 45, 152, 112, 15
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
        EXPECT_EQ(QFontInfo(font).family(), "WenQuanYi Micro Hei") << expected.templateId;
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
        EXPECT_LT(inkBottom, rect.top() + textHeight) << c.title;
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
