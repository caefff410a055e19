// The builder beyond geometry: what each control kind and style becomes,
// template order as tab order, exclusive radio groups, group boxes under
// the controls they frame, the brush, and templates that do not read.
#include "dialogs/dialog_builder.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

#include "dialogs/dialog_brush.h"
#include "dialogs/template_dialog.h"
#include "tests/support/modal_driver.h"

namespace {

// Widgets need a running application, so it is created once before the first test of the suite.
// Each test then builds its own dialogs on the stack and shares no state with the others.
class DialogBuilderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { huxtest::TestApplication(); }
};

TEST_F(DialogBuilderTest, TheTemplatesCarryTheirCaptionsFontsAndSizes)
{
    struct Case {
        int id;
        const char* caption;
        int points;
        QSize units;
        size_t controls;
    };
    // Sizes are in dialog units, not pixels. With base units of 7 x 14, the 320 x 262 of template
    // 1000 gives 320 * 7 / 4 = 560 by 262 * 14 / 8 = 458.5, rounded to 459 pixels.
    const Case cases[] = {
        {1000, "输出点号定义", 9, {320, 262}, 21},
        {1001, "输出点号设置", 9, {192, 43}, 6},
        {1002, "进度显示", 7, {187, 38}, 2},
        {1003, "本地数据导出选项", 9, {221, 174}, 10},
    };
    for (const Case& c : cases) {
        const std::optional<DialogTemplate> loaded = LoadDialogTemplate(c.id);
        // Stops the test here, because the checks below dereference the optional.
        ASSERT_TRUE(loaded) << c.id;
        EXPECT_EQ(loaded->caption, QString::fromUtf8(c.caption)) << c.id;
        EXPECT_EQ(loaded->fontFace, QString::fromUtf8("宋体")) << c.id;
        EXPECT_EQ(loaded->pointSize, c.points) << c.id;
        EXPECT_EQ(loaded->units, c.units) << c.id;
        EXPECT_EQ(loaded->controls.size(), c.controls) << c.id;
    }
    EXPECT_FALSE(LoadDialogTemplate(999));
}

TEST_F(DialogBuilderTest, AMalformedTemplateDoesNotRead)
{
    // The longer texts are each wrong in one place: an unknown control kind, a rectangle of three
    // numbers, a negative y, and a font of 0 points.
    const char* const texts[] = {
        "",
        "{\"id\": 5}",
        "{\"id\": 5, \"font\": {\"face\": \"x\", \"points\": 9}, \"size\": [10, 10], "
        "\"controls\": [{\"kind\": \"knob\", \"rect\": [0, 0, 1, 1]}]}",
        "{\"id\": 5, \"font\": {\"face\": \"x\", \"points\": 9}, \"size\": [10, 10], "
        "\"controls\": [{\"kind\": \"label\", \"rect\": [0, 0, 1]}]}",
        "{\"id\": 5, \"font\": {\"face\": \"x\", \"points\": 9}, \"size\": [10, 10], "
        "\"controls\": [{\"kind\": \"label\", \"rect\": [0, -1, 1, 1]}]}",
        "{\"id\": 5, \"font\": {\"face\": \"x\", \"points\": 0}, \"size\": [10, 10], \"controls\": []}",
    };
    for (const char* text : texts) EXPECT_FALSE(ParseDialogTemplate(text)) << text;
    // The counterpart that must read: it differs from the rejected label texts only in its
    // rectangle, so those fail because of the rectangle and not because of the text around it.
    EXPECT_TRUE(
        ParseDialogTemplate("{\"id\": 5, \"font\": {\"face\": \"x\", \"points\": 9}, \"size\": [10, 10], "
                            "\"controls\": [{\"kind\": \"label\", \"rect\": [0, 0, 1, 1]}]}"));
}

// Each id of the output point template as the widget of its kind.
TEST_F(DialogBuilderTest, ControlsBecomeTheWidgetsOfTheirKinds)
{
    TemplateDialog dialog(1000, nullptr);
    for (const int id : {1, 2, 3, 4, 5}) EXPECT_TRUE(dialog.Control<QPushButton>(id)) << id;
    EXPECT_TRUE(dialog.Control<QPushButton>(1)->isDefault());
    EXPECT_FALSE(dialog.Control<QPushButton>(2)->isDefault());
    EXPECT_TRUE(dialog.Control<QTableWidget>(1000));
    for (const int id : {1004, 1009}) EXPECT_TRUE(dialog.Control<QCheckBox>(id)) << id;
    for (const int id : {1005, 1006, 1008}) EXPECT_EQ(dialog.Control<QLineEdit>(id)->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(dialog.Control<QLineEdit>(1007)->echoMode(), QLineEdit::Password);
    for (const int id : {1011, 1012, 1013}) EXPECT_TRUE(dialog.Control<QRadioButton>(id)) << id;
    EXPECT_EQ(dialog.windowTitle(), "输出点号定义");

    TemplateDialog station(1001, nullptr);
    auto* combo = station.Control<QComboBox>(1003);
    ASSERT_TRUE(combo);
    EXPECT_TRUE(combo->isEditable()) << "drop-down with an edit field";
    EXPECT_EQ(combo->insertPolicy(), QComboBox::NoInsert);
    EXPECT_GT(combo->maxVisibleItems(), 1) << "the list drops down into the template height";

    TemplateDialog progress(1002, nullptr);
    EXPECT_TRUE(progress.Control<QProgressBar>(4004));
    EXPECT_TRUE(progress.Control<QPushButton>(4005));

    TemplateDialog options(1003, nullptr);
    EXPECT_TRUE(options.Control<QListWidget>(1201));
    for (const int id : {1135, 1142}) {
        auto* picker = options.Control<QDateTimeEdit>(id);
        ASSERT_TRUE(picker) << id;
        EXPECT_TRUE(picker->alignment() & Qt::AlignRight) << id;
        EXPECT_EQ(picker->buttonSymbols(), QAbstractSpinBox::UpDownArrows) << id;
    }
}

// The focus goes through the controls in template order: in 1001 the
// buttons first, then the code, then the RTU list.
TEST_F(DialogBuilderTest, TemplateOrderIsTabOrder)
{
    TemplateDialog dialog(1001, nullptr);
    std::vector<QWidget*> expected = {dialog.Control<QWidget>(1), dialog.Control<QWidget>(2),
                                      dialog.Control<QWidget>(1002), dialog.Control<QWidget>(1003)};
    for (size_t i = 0; i + 1 < expected.size(); ++i) {
        QWidget* next = expected[i]->nextInFocusChain();
        // A combo box with an edit field takes the focus through its edit.
        while (next && next != expected[i + 1] && next->parentWidget() != expected[i + 1] &&
               next->focusPolicy() == Qt::NoFocus)
            next = next->nextInFocusChain();
        EXPECT_TRUE(next == expected[i + 1] || (next && next->parentWidget() == expected[i + 1])) << i;
    }
}

TEST_F(DialogBuilderTest, RadioButtonsOfAGroupAreExclusiveAndNumberedInOrder)
{
    TemplateDialog dialog(1000, nullptr);
    QButtonGroup* group = dialog.Control<QRadioButton>(1011)->group();
    ASSERT_TRUE(group);
    EXPECT_TRUE(group->exclusive());
    for (const int id : {1012, 1013}) EXPECT_EQ(dialog.Control<QRadioButton>(id)->group(), group);
    EXPECT_EQ(group->id(dialog.Control<QRadioButton>(1011)), 0);
    EXPECT_EQ(group->id(dialog.Control<QRadioButton>(1012)), 1);
    EXPECT_EQ(group->id(dialog.Control<QRadioButton>(1013)), 2);
    EXPECT_EQ(group->checkedId(), -1) << "none checked until the dialog sets one";
}

// The group boxes come last in the template: they lie under the radio
// buttons and edits and let the mouse through to them.
TEST_F(DialogBuilderTest, GroupBoxesLieUnderTheControlsTheyFrame)
{
    TemplateDialog dialog(1000, nullptr);
    dialog.show();
    const QList<QGroupBox*> boxes = dialog.findChildren<QGroupBox*>();
    ASSERT_EQ(boxes.size(), 2);
    for (QGroupBox* box : boxes) EXPECT_TRUE(box->testAttribute(Qt::WA_TransparentForMouseEvents));
    QRadioButton* radio = dialog.Control<QRadioButton>(1012);
    EXPECT_EQ(dialog.childAt(radio->geometry().center()), radio);
    QLineEdit* edit = dialog.Control<QLineEdit>(1005);
    EXPECT_EQ(dialog.childAt(edit->geometry().center()), edit);
}

TEST_F(DialogBuilderTest, TheDialogAndItsControlsArePaintedWithTheBrush)
{
    const QColor brush(239, 239, 255);
    EXPECT_EQ(DialogBrush().color(), brush);
    TemplateDialog dialog(1000, nullptr);
    dialog.show();
    EXPECT_TRUE(dialog.autoFillBackground());
    const QImage image = dialog.grab().toImage();
    // A point of the dialog's background, one inside an edit, one in the list.
    EXPECT_EQ(image.pixelColor(2, 390), brush);
    const QRect edit = dialog.Control<QLineEdit>(1005)->geometry();
    EXPECT_EQ(image.pixelColor(edit.right() - 4, edit.center().y()), brush);
    const QRect list = dialog.Control<QTableWidget>(1000)->geometry();
    EXPECT_EQ(image.pixelColor(list.center()), brush);
    for (const int id : {1004, 1011}) EXPECT_EQ(dialog.Control<QWidget>(id)->palette().color(QPalette::Window), brush);
}

TEST_F(DialogBuilderTest, AMissingTemplateGivesADialogThatDoesNotOpen)
{
    TemplateDialog dialog(999, nullptr);
    EXPECT_FALSE(dialog.HasTemplate());
    EXPECT_TRUE(dialog.Template().controls.empty());
    EXPECT_EQ(dialog.Control<QWidget>(kIdOk), nullptr);
    // A modal loop would run this timer (and end the loop); none runs.
    bool opened = false;
    QTimer::singleShot(0, &dialog, [&] {
        opened = true;
        dialog.reject();
    });
    EXPECT_EQ(dialog.DoModal(), QDialog::Rejected);
    EXPECT_FALSE(opened);
}

}  // namespace
