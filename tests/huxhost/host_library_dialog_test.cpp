// The dialog helpers: the selected row of a list and the id of a name text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTableWidget>

#include <memory>
#include <string>
#include <vector>

#include "host/huxbase.h"
#include "huxhost/host_control.h"
#include "tests/support/work_dir.h"

namespace {

class HostLibraryNameIdTest : public huxtest::WorkDirTest {};

TEST_F(HostLibraryNameIdTest, TakesTheNumberInTheLastParentheses)
{
    struct Case {
        std::string text;
        int id;
    };
    const std::vector<Case> cases = {
        {"North(12)", 12},       {"水库站(1204)", 1204}, {"A(1)(2)", 2},     {"Lake (upper)(60101500)", 60101500},
        {"Minus(-5)", -5},       {"Name", 0},            {"Name()", 0},      {"Name(abc)", 0},
        {"Name(12", 12},         {"(7)", 7},             {"", 0},            {"Name(12) (x)", 0},
        {"Big(99999999999)", 0}, {"Space( 42)", 42},
    };
    for (const Case& c : cases) EXPECT_EQ(GetIDFromNameID(c.text), c.id) << c.text;
}

class HostLibraryListSelTest : public huxtest::WorkDirTest {
protected:
    static void SetUpTestSuite()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "host_library_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) application = std::make_unique<QApplication>(argc, argv);
    }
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
    table->setSelectionBehavior(QAbstractItemView::SelectItems);
    table->setCurrentCell(4, 1);
    EXPECT_EQ(GetListSel(table.get()), 4);
}

}  // namespace
