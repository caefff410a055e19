// The output point definition dialog, driven through every step: opening
// from the table and the dialog values, add, properties, delete, confirm and
// exit, read back from HUXTOSLID; and the mends for a table that was not
// read and a rewrite that fails.
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include "dialogs/dialog_brush.h"
#include "dialogs/output_point_dlg.h"
#include "dialogs/output_station_dlg.h"
#include "huxhost/host_control.h"
#include "tests/dialogs/dialog_fixture.h"

namespace {

using huxtest::Click;
using huxtest::ConfirmNextMessage;
using huxtest::Mapping;

// The control ids are taken from the dialog classes, so a test looks a control up by the number
// the dialog itself declares. The last two, for the code edit and the RTU combo, belong to the
// station dialog and must be looked up there.
constexpr int kIdAdd = COutputPointDlg::kIdAdd;
constexpr int kIdDelete = COutputPointDlg::kIdDelete;
constexpr int kIdProperties = COutputPointDlg::kIdProperties;
constexpr int kList = COutputPointDlg::kMappingList;
constexpr int kTestData = COutputPointDlg::kTestDataCheck;
constexpr int kSource = COutputPointDlg::kSourceNameEdit;
constexpr int kUser = COutputPointDlg::kUserEdit;
constexpr int kPassword = COutputPointDlg::kPasswordEdit;
constexpr int kPreName = COutputPointDlg::kPreNameEdit;
constexpr int kErrorData = COutputPointDlg::kErrorDataCheck;
// A reference to an array of exactly three ints: if the dialog declared another number of type
// buttons, this line would no longer compile.
constexpr const int (&kTypeRadios)[3] = COutputPointDlg::kTypeRadios;
constexpr int kCodeEdit = COutputStationDlg::kStationCodeEdit;
constexpr int kRtuCombo = COutputStationDlg::kRtuCombo;

using Rows = std::vector<std::vector<std::string>>;

// A test first fills m_values and the mapping table, then acts on the open dialog inside Run, and
// finally checks what it collected there, the dialog's members and the table.
class OutputPointDialogTest : public huxtest::DialogTest {
protected:
    void SetUp() override
    {
        // The RTUs are defined on top of the base fixture's own set-up. The id 9999 used further
        // down is deliberately not among them: it plays the RTU that the host does not know.
        DialogTest::SetUp();
        HostDefineRTU(1204, "东湖水库", 2);
        HostDefineRTU(1501, "青龙河", 5);
        HostDefineRTU(1601, "南门泵站", 6);
        HostDefineRTU(1701, "西堰闸", 7);
    }

    // The steps act while the dialog is up, and each test's steps end by closing it; the result is
    // the dialog's own, compared with QDialog::Accepted or QDialog::Rejected. What the steps see
    // is stored in locals of the test, because the controls are to be read while the dialog is
    // open.
    int Run(const std::function<void()>& steps) { return huxtest::RunDialog(dialog, steps); }

    QTableWidget* List() const { return dialog.Control<QTableWidget>(kList); }
    QPushButton* Button(int id) const { return dialog.Control<QPushButton>(id); }
    QLineEdit* Edit(int id) const { return dialog.Control<QLineEdit>(id); }

    Rows ListRows() const
    {
        // Reads the list as it stands at the call, row by row. QTableWidget::item gives null for a
        // cell that has no item, so this relies on the dialog putting an item in every cell, also
        // where the code is empty.
        Rows rows;
        for (int row = 0; row < List()->rowCount(); ++row) {
            std::vector<std::string> cells;
            for (int column = 0; column < List()->columnCount(); ++column)
                cells.push_back(List()->item(row, column)->text().toStdString());
            rows.push_back(cells);
        }
        return rows;
    }

    void SelectRows(std::initializer_list<int> rows) const
    {
        // Replaces the selection: the old one is cleared first, then each select call adds its
        // row, since the flags hold Select without Clear. The Rows flag widens the index in column
        // 0 to the whole row.
        List()->clearSelection();
        for (const int row : rows)
            List()->selectionModel()->select(List()->model()->index(row, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // The station dialog that add or properties opens: `choose` acts on it.
    static void OnStationDialog(const std::function<void(COutputStationDlg&)>& choose)
    {
        // Must be called before the click that opens the station dialog, because that click does
        // not return until the dialog has closed. The callback runs after this function has
        // returned, so it holds its own copy of `choose`.
        huxtest::OnNextModal<COutputStationDlg>([choose](COutputStationDlg& station) {
            choose(station);
            // When `choose` has pressed a button the station dialog is already gone; when it has
            // merely looked, the dialog is closed here, or the click that opened it would not
            // return.
            if (station.isVisible()) station.reject();
        });
    }

    // Adds the RTU of the entry with that text under the code.
    void Add(const QString& entry, const QString& code) const
    {
        // Capturing the parameters by reference is enough here: the click at the end of Add runs
        // the station dialog to its close while they still exist.
        OnStationDialog([&](COutputStationDlg& station) {
            auto* combo = station.Control<QComboBox>(kRtuCombo);
            // findText looks for the exact text, name and id together as in 东湖水库(1204). Without a
            // match it gives -1, which leaves the combo with no entry chosen.
            combo->setCurrentIndex(combo->findText(entry));
            station.Control<QLineEdit>(kCodeEdit)->setText(code);
            Click(station.Control<QPushButton>(kIdOk));
        });
        Click(Button(kIdAdd));
    }

    // Constructed with the fixture, thus before SetUp defines the RTUs and before a test inserts
    // its mappings. The tests that expect rows therefore need the dialog to load them when it
    // opens, not in its constructor.
    COutputPointDlg dialog;
};

TEST_F(OutputPointDialogTest, OpeningShowsTheValuesAndThePasswordMasked)
{
    dialog.m_values.testData = true;
    dialog.m_values.errorData = false;
    dialog.m_values.sourceName = "SL323";
    dialog.m_values.user = "sl";
    dialog.m_values.password = "geheim";
    dialog.m_values.preName = "WDS";
    dialog.m_values.type = 2;
    std::vector<std::string> texts;
    // These locals start at the opposite of what is expected, so the checks fail if the steps did
    // not run.
    bool testData = false;
    bool errorData = true;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    QString shownPassword;
    Run([&] {
        for (const int id : {kSource, kUser, kPassword, kPreName}) texts.push_back(Edit(id)->text().toStdString());
        testData = dialog.Control<QCheckBox>(kTestData)->isChecked();
        errorData = dialog.Control<QCheckBox>(kErrorData)->isChecked();
        echo = Edit(kPassword)->echoMode();
        shownPassword = Edit(kPassword)->displayText();
        Click(Button(kIdCancel));
    });
    EXPECT_EQ(texts, std::vector<std::string>({"SL323", "sl", "geheim", "WDS"}));
    EXPECT_TRUE(testData);
    EXPECT_FALSE(errorData);
    EXPECT_EQ(echo, QLineEdit::Password);
    EXPECT_FALSE(shownPassword.contains("geheim"));
    // In password mode displayText gives one mask character per typed character, so the six
    // letters of the password show as six characters.
    EXPECT_EQ(shownPassword.size(), 6);
}

// The checked button is the type; a type outside 0..2 checks none, and
// confirming without choosing one gives -1.
TEST_F(OutputPointDialogTest, TheDatabaseTypeIsTheIndexOfTheCheckedButton)
{
    struct Case {
        int type;
        int checked;  // index of the checked button, -1 for none
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{5, -1}, Case{-1, -1}}) {
        COutputPointDlg typed;
        typed.m_values.type = c.type;
        // -1 is a valid answer here, meaning no button, so the start value is one that no case
        // expects.
        int checked = -2;
        const int result = huxtest::RunDialog(typed, [&] {
            // The group is reached through the first button. Its checkedId equals the index only
            // if the dialog gave the buttons the ids 0 to 2, as the ids QButtonGroup hands out by
            // itself are negative.
            checked = typed.Control<QRadioButton>(kTypeRadios[0])->group()->checkedId();
            Click(typed.Control<QPushButton>(kIdOk));
        });
        EXPECT_EQ(result, QDialog::Accepted) << c.type;
        EXPECT_EQ(checked, c.checked) << c.type;
        EXPECT_EQ(typed.m_values.type, c.checked) << c.type;
    }
}

TEST_F(OutputPointDialogTest, ConfirmReadsEveryControlBack)
{
    // A type that checks no button, so the 1 expected at the end can come only from the click on
    // the second one.
    dialog.m_values.type = 5;
    const int result = Run([&] {
        Click(dialog.Control<QCheckBox>(kTestData));
        Click(dialog.Control<QCheckBox>(kErrorData));
        Edit(kSource)->setText("PG");
        Edit(kUser)->setText("user");
        // The quote and the semicolon have to come back unchanged, and are typed key by key
        // through the masked edit.
        QTest::keyClicks(Edit(kPassword), "p'w;");
        Edit(kPreName)->setText("");
        Click(dialog.Control<QRadioButton>(kTypeRadios[1]));
        Click(Button(kIdOk));
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(dialog.m_values.testData);
    EXPECT_TRUE(dialog.m_values.errorData);
    EXPECT_EQ(dialog.m_values.sourceName, "PG");
    EXPECT_EQ(dialog.m_values.user, "user");
    EXPECT_EQ(dialog.m_values.password, "p'w;");
    EXPECT_EQ(dialog.m_values.preName, "");
    EXPECT_EQ(dialog.m_values.type, 1);
}

TEST_F(OutputPointDialogTest, TheListHasThreeColumnsOfAThirdEach)
{
    QStringList headings;
    std::vector<int> widths;
    int clientWidth = 0;
    Run([&] {
        for (int column = 0; column < List()->columnCount(); ++column) {
            headings << List()->horizontalHeaderItem(column)->text();
            widths.push_back(List()->columnWidth(column));
        }
        // The width inside the frame, measured while the dialog is laid out. The third is an
        // integer division: a width of 400 would give three columns of 133 and leave one pixel
        // over.
        clientWidth = List()->width() - 2 * List()->frameWidth();
        EXPECT_EQ(List()->selectionBehavior(), QAbstractItemView::SelectRows);
        EXPECT_EQ(List()->selectionMode(), QAbstractItemView::ExtendedSelection);
        EXPECT_TRUE(List()->showGrid());
        EXPECT_EQ(List()->palette().color(QPalette::Base), DialogBrush().color());
        // The alignment can also carry a vertical flag, so the mask leaves just the horizontal
        // part to compare.
        EXPECT_EQ(List()->horizontalHeader()->defaultAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        Click(Button(kIdCancel));
    });
    EXPECT_EQ(headings, QStringList({"测站名称", "系统站号", "SL323输出站号"}));
    // With a width of 0 the comparison below would hold for three columns of width 0 and prove
    // nothing.
    ASSERT_GT(clientWidth, 0);
    EXPECT_EQ(widths, std::vector<int>(3, clientWidth / 3));
}

// In ascending RTU id; a mapping of an RTU that the host does not know is
// not shown.
TEST_F(OutputPointDialogTest, OpeningListsTheMappingsOfRtusTheHostKnows)
{
    // Inserted out of order, so that the ascending ids expected below cannot be the order of
    // insertion. The empty code of 1501 still has to give a row.
    InsertMapping(1601, "P1");
    InsertMapping(1204, "R1");
    InsertMapping(9999, "GONE");
    InsertMapping(1501, "");
    Rows rows;
    Run([&] {
        rows = ListRows();
        Click(Button(kIdCancel));
    });
    EXPECT_EQ(rows, Rows({{"东湖水库", "1204", "R1"}, {"青龙河", "1501", ""}, {"南门泵站", "1601", "P1"}}));
    EXPECT_EQ(dialog.m_listedRtuIds, std::set<int>({1204, 1501, 1601}));
}

TEST_F(OutputPointDialogTest, AddAppendsARowForTheChosenRtu)
{
    // The row already listed has the higher id, so a list that sorted the added 1204 into place
    // would differ from one that appends it.
    InsertMapping(1601, "P1");
    Rows rows;
    Run([&] {
        Add("东湖水库(1204)", "60101500");
        rows = ListRows();
        Click(Button(kIdCancel));
    });
    EXPECT_EQ(rows, Rows({{"南门泵站", "1601", "P1"}, {"东湖水库", "1204", "60101500"}})) << "at the end";
    EXPECT_EQ(dialog.m_listedRtuIds, std::set<int>({1204, 1601}));
    EXPECT_EQ(TableMappings(), std::vector<Mapping>({{1601, "P1"}})) << "exit leaves the table alone";
}

TEST_F(OutputPointDialogTest, AddOpensTheStationDialogInAddModeWithTheListedIds)
{
    InsertMapping(1204, "R1");
    bool addMode = false;
    int rtuId = -1;
    std::string code = "x";
    std::set<int> listed;
    Run([&] {
        OnStationDialog([&](COutputStationDlg& station) {
            // Both the flag and its effect count: the combo must be enabled as well, since in this
            // mode the operator chooses the RTU.
            addMode = station.m_addMode && station.Control<QComboBox>(kRtuCombo)->isEnabled();
            rtuId = station.m_rtuId;
            code = station.m_stationCode;
            // The set is copied through the station dialog's pointer while that dialog exists; it
            // is compared only after both dialogs have closed.
            listed = *station.m_listedRtuIds;
            Click(station.Control<QPushButton>(kIdCancel));
        });
        Click(Button(kIdAdd));
        Click(Button(kIdCancel));
    });
    EXPECT_TRUE(addMode);
    EXPECT_EQ(rtuId, 0);
    EXPECT_EQ(code, "");
    EXPECT_EQ(listed, std::set<int>({1204}));
}

TEST_F(OutputPointDialogTest, AddOfAnRtuThatTheHostLostMeanwhileAddsNothing)
{
    // The sentinel makes the check for an empty list fail if the steps never got as far as reading
    // it.
    Rows rows = {{"sentinel"}};
    Run([&] {
        OnStationDialog([&](COutputStationDlg& station) {
            // The RTU goes after the station dialog has opened and before it is confirmed, so the
            // output point dialog gets back an id it can no longer find at the host.
            HostRemoveRTU(1701);
            auto* combo = station.Control<QComboBox>(kRtuCombo);
            combo->setCurrentIndex(combo->findText("西堰闸(1701)"));
            Click(station.Control<QPushButton>(kIdOk));
        });
        Click(Button(kIdAdd));
        rows = ListRows();
        Click(Button(kIdCancel));
    });
    EXPECT_TRUE(rows.empty());
}

TEST_F(OutputPointDialogTest, PropertiesWithoutASelectionSaysSoAndOpensNothing)
{
    InsertMapping(1204, "R1");
    std::string message;
    bool stationOpened = false;
    Run([&] {
        // Waits for a dialog that should not come. If it did open, it would be noted and rejected,
        // and the run could go on to its checks.
        huxtest::OnNextModal<COutputStationDlg>(
            [&](COutputStationDlg& station) {
                stationOpened = true;
                station.reject();
            },
            1.0, false);
        // Armed before the click, which returns only once the message has been answered.
        ConfirmNextMessage(message);
        Click(Button(kIdProperties));
        Click(Button(kIdCancel));
    });
    EXPECT_EQ(message, kSelectRtuMessage);
    EXPECT_FALSE(stationOpened);
}

// Columns 1 and 2 of the first selected row go in; only the code comes back.
TEST_F(OutputPointDialogTest, PropertiesChangesTheCodeOfTheFirstSelectedRow)
{
    InsertMapping(1204, "R1");
    InsertMapping(1501, "V1");
    InsertMapping(1601, "P1");
    bool addMode = true;
    int rtuId = 0;
    std::string code;
    Rows rows;
    Run([&] {
        // Row 2 is selected before row 1, yet 1501 in row 1 is expected: the first row means the
        // topmost one, not the one selected first.
        SelectRows({2, 1});
        OnStationDialog([&](COutputStationDlg& station) {
            addMode = station.m_addMode;
            rtuId = station.m_rtuId;
            code = station.m_stationCode;
            station.Control<QLineEdit>(kCodeEdit)->setText("V2");
            Click(station.Control<QPushButton>(kIdOk));
        });
        Click(Button(kIdProperties));
        rows = ListRows();
        Click(Button(kIdOk));
    });
    EXPECT_FALSE(addMode);
    EXPECT_EQ(rtuId, 1501);
    EXPECT_EQ(code, "V1");
    EXPECT_EQ(rows, Rows({{"东湖水库", "1204", "R1"}, {"青龙河", "1501", "V2"}, {"南门泵站", "1601", "P1"}}));
    EXPECT_EQ(TableMappings(), std::vector<Mapping>({{1204, "R1"}, {1501, "V2"}, {1601, "P1"}}));
}

TEST_F(OutputPointDialogTest, DeleteRemovesThreeAdjacentSelectedRowsAndTheirIds)
{
    for (const int id : {1204, 1501, 1601, 1701}) InsertMapping(id, "C" + std::to_string(id));
    Rows rows;
    Run([&] {
        // Adjacent rows show whether the delete copes with rows moving up. Removing indexes 0, 1
        // and 2 in that order would take 1204, then 1601, and then find no row 2, leaving 1501
        // behind with 1701.
        SelectRows({0, 1, 2});
        Click(Button(kIdDelete));
        rows = ListRows();
        Click(Button(kIdOk));
    });
    EXPECT_EQ(rows, Rows({{"西堰闸", "1701", "C1701"}}));
    EXPECT_EQ(dialog.m_listedRtuIds, std::set<int>({1701}));
    EXPECT_EQ(TableMappings(), std::vector<Mapping>({{1701, "C1701"}}));
}

TEST_F(OutputPointDialogTest, AnRtuDeletedInTheListCanBeAddedAgain)
{
    InsertMapping(1204, "R1");
    Rows rows;
    Run([&] {
        SelectRows({0});
        Click(Button(kIdDelete));
        // The station dialog is handed the set of listed ids, so the delete must have taken 1204
        // out of it by now, and not just its row out of the list.
        Add("东湖水库(1204)", "R2");
        rows = ListRows();
        Click(Button(kIdOk));
    });
    EXPECT_EQ(rows, Rows({{"东湖水库", "1204", "R2"}}));
    EXPECT_EQ(TableMappings(), std::vector<Mapping>({{1204, "R2"}}));
}

// The table is rewritten from the list: a mapping of an RTU that the host
// does not know (now) stays, and a code with a quote is stored as typed.
TEST_F(OutputPointDialogTest, ConfirmRewritesTheTableFromTheList)
{
    InsertMapping(1204, "R1");
    InsertMapping(9999, "GONE");
    const int result = Run([&] {
        // A quote pasted into the SQL text would end the string literal early; the code has to
        // reach the table as a bound value.
        Add("青龙河(1501)", "O'Neil");
        Click(Button(kIdOk));
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // 9999 was never in the list and still survives, so the rewrite may not simply empty the whole
    // table before it inserts the listed rows.
    EXPECT_EQ(TableMappings(), std::vector<Mapping>({{1204, "R1"}, {1501, "O'Neil"}, {9999, "GONE"}}));
}

// Every listed row deleted: the table keeps only the mappings of RTUs that
// the host does not know.
TEST_F(OutputPointDialogTest, ConfirmWithAnEmptyListKeepsOnlyTheUnlistedMappings)
{
    InsertMapping(1204, "R1");
    InsertMapping(9999, "GONE");
    const int result = Run([&] {
        // With its one listed row gone, the rewrite has something to remove and nothing to insert.
        SelectRows({0});
        Click(Button(kIdDelete));
        Click(Button(kIdOk));
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(TableMappings(), std::vector<Mapping>({{9999, "GONE"}}));
}

TEST_F(OutputPointDialogTest, ExitChangesNothing)
{
    InsertMapping(1204, "R1");
    dialog.m_values.sourceName = "SL323";
    const int result = Run([&] {
        // Delete, add and the edited text live in the dialog's controls until confirm; exit must
        // carry none of them into the table or m_values.
        SelectRows({0});
        Click(Button(kIdDelete));
        Add("青龙河(1501)", "V1");
        Edit(kSource)->setText("Other");
        Click(Button(kIdCancel));
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(dialog.m_values.sourceName, "SL323");
    EXPECT_EQ(TableMappings(), std::vector<Mapping>({{1204, "R1"}}));
}

// A list that is not the table must not replace it: the operator is told,
// the list cannot be changed, and confirm stores the settings alone.
TEST_F(OutputPointDialogTest, ATableThatWasNotReadIsNeverRewritten)
{
    // Inserted while the database can still be reached; the settings are changed after that.
    InsertMapping(1204, "R1");
    HostSettings unreachable = HostCurrentSettings();
    unreachable.hostDatabaseDriver = "NoSuchDriver";
    const HostSettings reachable = HostCurrentSettings();
    // The open connection is closed before the settings change, so that the dialog has to connect
    // anew and fails on the unknown driver.
    CloseDB();
    HostConfigure(unreachable);
    std::string message;
    bool addEnabled = true;
    // The message comes once the dialog is up, before the operator acts.
    ConfirmNextMessage(message);
    const int result = Run([&] {
        // One control left enabled is enough to make this true, so the check below covers the
        // three buttons and the list together.
        addEnabled = Button(kIdAdd)->isEnabled() || Button(kIdDelete)->isEnabled() ||
                     Button(kIdProperties)->isEnabled() || List()->isEnabled();
        // The database can be reached again before confirm. The unchanged table then shows that
        // the dialog held back from writing, not that it was unable to write.
        HostConfigure(reachable);
        Edit(kSource)->setText("Other");
        Click(Button(kIdOk));
    });
    EXPECT_EQ(message, kMappingsUnreadMessage);
    EXPECT_FALSE(addEnabled);
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.m_values.sourceName, "Other");
    EXPECT_EQ(TableMappings(), std::vector<Mapping>({{1204, "R1"}}));
}

// The second insert fails: the rewrite stops there, the table is rolled
// back to what it held, the operator is told and the dialog stays open.
TEST_F(OutputPointDialogTest, ARewriteThatFailsHalfWayLeavesTheTableAndTheDialogOpen)
{
    InsertMapping(1204, "R1");
    InsertMapping(1501, "V1");
    // The trigger refuses one RTU id and lets the others through, so the rewrite fails in the
    // middle and not at its start.
    HostDatabaseExec(
        "CREATE TRIGGER refuse_1601 BEFORE INSERT ON HUXTOSLID WHEN NEW.RTUID = 1601 "
        "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    std::string message;
    bool openAfterFailure = false;
    const int result = Run([&] {
        // The list then holds 1501, 1601 and 1701. The insert of 1501 passes, 1601 is refused and
        // 1701 is not tried; the rollback must undo the insert of 1501 and also bring back 1204,
        // which the operator had deleted.
        SelectRows({0});
        Click(Button(kIdDelete));
        Add("南门泵站(1601)", "P1");
        Add("西堰闸(1701)", "S1");
        ConfirmNextMessage(message);
        Click(Button(kIdOk));
        // Read before the cancel, which closes the dialog and gives the Rejected result.
        openAfterFailure = dialog.isVisible();
        Click(Button(kIdCancel));
    });
    EXPECT_EQ(message, kRewriteUnchangedMessage);
    EXPECT_TRUE(openAfterFailure);
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(TableMappings(), std::vector<Mapping>({{1204, "R1"}, {1501, "V1"}}));
    const std::string log = HostReadLog();
    // The logged statement shows the id in place but a placeholder for the code, which is bound
    // and so does not appear in the text.
    EXPECT_NE(log.find("SL323 HUXTOSLID Error SQL: INSERT INTO HUXTOSLID (RTUID,SLID) VALUES (1601,?)"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("refused by the test"), std::string::npos) << log;
    EXPECT_EQ(log.find("1701"), std::string::npos) << "the rewrite stops at the first failure: " << log;
}

}  // namespace

// Enter as the operator presses it, with the focus where the case puts it:
// a button with the focus is pressed, any other control presses 确认.
struct EnterCase {
    const char* where;
    int focusId;  // 0: where the dialog put it at open
    bool closes;
    int result;  // when it closes
    bool opensStationDialog;
};

TEST_F(OutputPointDialogTest, EnterPressesTheFocusedButtonOrElseConfirm)
{
    // The first two cases end alike because 退出 has the focus when the dialog opens. For the list,
    // the edit and the check box the result must be that of 确认.
    const EnterCase cases[] = {
        {"at open", 0, true, QDialog::Rejected, false},
        {"退出", kIdCancel, true, QDialog::Rejected, false},
        {"确认", kIdOk, true, QDialog::Accepted, false},
        {"增加", kIdAdd, false, 0, true},
        {"the list", kList, true, QDialog::Accepted, false},
        {"an edit", kSource, true, QDialog::Accepted, false},
        {"a check box", kTestData, true, QDialog::Accepted, false},
    };
    for (const EnterCase& c : cases) {
        COutputPointDlg entered;
        bool stationDialog = false;
        bool closed = false;
        const int result = huxtest::RunDialog(entered, [&] {
            // Focus events reach a control only in an active window, and QDialog moves its default
            // button on them, so the focus is not touched before the dialog is active.
            huxtest::AwaitActive(entered);
            if (c.focusId != 0) entered.Control<QWidget>(c.focusId)->setFocus(Qt::TabFocusReason);
            // Armed just for the case that opens a station dialog. The callback merely sets the
            // flag; OnStationDialog then rejects the dialog, so the key press returns.
            if (c.opensStationDialog) OnStationDialog([&](COutputStationDlg&) { stationDialog = true; });
            QTest::keyClick(entered.focusWidget(), Qt::Key_Return);
            closed = !entered.isVisible();
            // After 增加 the dialog is still up and has to be closed here to end the run; the result
            // of this reject is not compared.
            if (!closed) entered.reject();
        });
        EXPECT_EQ(closed, c.closes) << c.where;
        // QDialog::Rejected is 0 as well, so this check alone could not tell a dialog that was
        // left by 退出 from one that stayed open; the check of `closed` above does.
        EXPECT_EQ(closed ? result : 0, c.result) << c.where;
        EXPECT_EQ(stationDialog, c.opensStationDialog) << c.where;
    }
}

// The first tab stop, 退出, has the focus at open, and is the button that
// Enter presses then; 确认 is the default again once the focus leaves it.
TEST_F(OutputPointDialogTest, OpensWithTheFocusOnItsFirstTabStop)
{
    Run([&] {
        huxtest::AwaitActive(dialog);
        EXPECT_EQ(dialog.focusWidget(), Button(kIdCancel));
        // The dialog's own focusWidget names the child that would get the focus even while the
        // window is inactive; the application's names the control that has it now, so both are
        // checked.
        EXPECT_EQ(QApplication::focusWidget(), Button(kIdCancel));
        EXPECT_TRUE(Button(kIdCancel)->isDefault());
        EXPECT_FALSE(Button(kIdOk)->isDefault());
        // An edit is no button, so once it takes the focus QDialog hands the default back from the
        // focused button to its main one.
        Edit(kSource)->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(Button(kIdOk)->isDefault());
        EXPECT_FALSE(Button(kIdCancel)->isDefault());
        Click(Button(kIdCancel));
    });
}
