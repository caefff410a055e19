// The dialog helpers: the selected row of a list and the id of a name text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <memory>
#include <string>
#include <vector>

#include "host/huxbase.h"
#include "huxhost/host_control.h"
#include "tests/support/work_dir.h"

namespace {

// Adds nothing to WorkDirTest; it keeps the text cases in a suite of their own, which needs no
// QApplication, unlike the widget suites below.
class HostLibraryNameIdTest : public huxtest::WorkDirTest {};

TEST_F(HostLibraryNameIdTest, TakesTheNumberInTheLastParentheses)
{
    struct Case {
        std::string text;
        int id;
    };
    // Reading starts after the last opening parenthesis. "Lake (upper)(60101500)" therefore gives
    // 60101500, while "Name(12) (x)" gives 0 and does not fall back to 12. A missing closing
    // parenthesis and a blank before the digits are accepted. A number too big for int, such as
    // 99999999999, gives 0, the same result as no number at all.
    const std::vector<Case> cases = {
        {"North(12)", 12},
        {"水库站(1204)", 1204},
        {"A(1)(2)", 2},
        {"Lake (upper)(60101500)", 60101500},
        {"Minus(-5)", -5},
        {"Name", 0},
        {"Name()", 0},
        {"Name(abc)", 0},
        {"Name(12", 12},
        {"(7)", 7},
        {"", 0},
        {"Name(12) (x)", 0},
        {"Big(99999999999)", 0},
        {"Space( 42)", 42},
    };
    for (const Case& c : cases) EXPECT_EQ(GetIDFromNameID(c.text), c.id) << c.text;
}

class HostLibraryListSelTest : public huxtest::WorkDirTest {
protected:
    // Qt needs an application object before the first widget is built, so it is made here, ahead
    // of the fixtures. The platform variable must be set before that, as QApplication reads it
    // while starting. argc and argv are static because QApplication keeps referring to them for
    // its whole life.
    static void SetUpTestSuite()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "host_library_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) application = std::make_unique<QApplication>(argc, argv);
    }
    // The button suite inherits both functions, so the application ends with one suite and is made
    // again for the next. If another one already existed, the pointer is null and nothing is
    // deleted.
    static void TearDownTestSuite() { application.reset(); }

    void SetUp() override
    {
        WorkDirTest::SetUp();
        table = std::make_unique<QTableWidget>(5, 2);
    }

    static inline std::unique_ptr<QApplication> application;
    std::unique_ptr<QTableWidget> table;
};

TEST_F(HostLibraryListSelTest, NothingSelectedGivesMinusOne)
{
    EXPECT_EQ(GetListSel(table.get()), -1);
    EXPECT_EQ(GetListSel(nullptr), -1);
}

TEST_F(HostLibraryListSelTest, TheLowestSelectedRowIsGiven)
{
    // With MultiSelection the second selectRow adds to the first instead of replacing it. Row 3 is
    // chosen before row 1, so the answer 1 comes from the row order, not from the order of
    // selection.
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::MultiSelection);
    table->selectRow(3);
    table->selectRow(1);
    EXPECT_EQ(GetListSel(table.get()), 1);
    table->clearSelection();
    EXPECT_EQ(GetListSel(table.get()), -1);
}

TEST_F(HostLibraryListSelTest, ASelectedCellSelectsItsRow)
{
    // Under SelectItems just the cell (4, 1) is selected, so a row counts even when its other cell
    // is not part of the selection.
    table->setSelectionBehavior(QAbstractItemView::SelectItems);
    table->setCurrentCell(4, 1);
    EXPECT_EQ(GetListSel(table.get()), 4);
}

class HostLibraryXPButtonTest : public HostLibraryListSelTest {
protected:
    void SetUp() override
    {
        HostLibraryListSelTest::SetUp();
        QPalette palette = parent.palette();
        palette.setColor(QPalette::Window, kParentColour);
        parent.setPalette(palette);
        parent.resize(200, 100);
        // The parent owns the button and deletes it, unless a test deletes it first, which also
        // takes it out of the parent.
        button = new QPushButton("确认", &parent);
        button->setGeometry(10, 10, 88, 25);
        parent.show();
    }

    // grab() paints the button anew on each call, so an image shows the state of that moment.
    QImage Image() const { return button->grab().toImage(); }

    const QColor kParentColour{239, 239, 255};
    QWidget parent;
    QPushButton* button = nullptr;
};

// The corners outside the rounded face show the parent's background, the
// edge is the border colour, the face is light.
TEST_F(HostLibraryXPButtonTest, AnAttachedButtonIsPaintedWithARoundedFaceOnItsParentsBackground)
{
    const QImage plain = Image();
    CXPButton xp;
    xp.Attach(button);
    EXPECT_EQ(xp.Button(), button);
    const QImage painted = Image();
    EXPECT_NE(painted, plain);
    EXPECT_EQ(painted.pixelColor(0, 0), kParentColour);
    EXPECT_EQ(painted.pixelColor(painted.width() - 1, painted.height() - 1), kParentColour);
    EXPECT_EQ(painted.pixelColor(painted.width() / 2, 0), QColor(0, 60, 116));
    EXPECT_GT(painted.pixelColor(6, painted.height() / 2).lightness(), 200);
    button->setEnabled(false);
    EXPECT_EQ(Image().pixelColor(painted.width() / 2, 0), QColor(201, 199, 186)) << "a disabled button's border";
}

TEST_F(HostLibraryXPButtonTest, TheBindingEndsWithTheButtonOrWithTheObject)
{
    const QImage plain = Image();
    {
        // The inner scope destroys the binding while the button lives on; the next image must
        // equal the one taken before Attach.
        CXPButton xp;
        xp.Attach(button);
    }
    EXPECT_EQ(Image(), plain) << "the style paints it again";

    CXPButton xp;
    xp.Attach(button);
    // Here the button goes first, so xp outlives it and must report null instead of the old
    // pointer.
    delete button;
    button = nullptr;
    EXPECT_EQ(xp.Button(), nullptr);
}

TEST_F(HostLibraryXPButtonTest, ClicksStillReachTheButton)
{
    CXPButton xp;
    xp.Attach(button);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    // click() emits the signal before it returns, so the count can be checked without an event
    // loop.
    button->click();
    EXPECT_EQ(clicks, 1);
}

}  // namespace
