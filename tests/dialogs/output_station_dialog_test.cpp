// The output station dialog, driven as an operator drives it: the RTU list
// from the host, add and modify mode, and every refusal.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <set>

#include "dialogs/output_station_dlg.h"
#include "huxhost/host_control.h"
#include "tests/dialogs/dialog_fixture.h"

namespace {

using huxtest::Click;
using huxtest::ConfirmNextMessage;

constexpr int kCodeEdit = COutputStationDlg::kStationCodeEdit;
constexpr int kRtuCombo = COutputStationDlg::kRtuCombo;

// Every test starts from three RTUs whose ids are defined out of order, one with a Chinese name
// and one whose name has parentheses of its own. Ascending order in the combo therefore cannot
// come from the order of definition, and reading an id from the first parenthesis would fail.
class OutputStationDialogTest : public huxtest::DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        HostDefineRTU(1204, "东湖水库", 2);
        HostDefineRTU(12, "North", 5);
        HostDefineRTU(1501, "Lake (upper)", 5);
    }

    // Opens the dialog in add mode (RTU 0, empty code) or in modify mode.
    void Prepare(bool addMode, int rtuId = 0, const std::string& code = {})
    {
        dialog.m_addMode = addMode;
        dialog.m_rtuId = rtuId;
        dialog.m_stationCode = code;
        // The dialog gets the address of the set, not a copy, so a test fills `listed` with the
        // ids already mapped and the set has to outlive the dialog.
        dialog.m_listedRtuIds = &listed;
    }

    // The steps run while the dialog is open and the return value is how it closed. Tests
    // therefore copy what they see into locals inside the steps and check them afterwards.
    int Run(const std::function<void()>& steps) { return huxtest::RunDialog(dialog, steps); }

    QComboBox* Combo() const { return dialog.Control<QComboBox>(kRtuCombo); }
    QLineEdit* CodeEdit() const { return dialog.Control<QLineEdit>(kCodeEdit); }
    QPushButton* Ok() const { return dialog.Control<QPushButton>(kIdOk); }

    // Takes the combo as a parameter, since one test reads the list of a dialog other than the
    // fixture's.
    static QStringList Entries(const QComboBox& combo)
    {
        QStringList entries;
        for (int i = 0; i < combo.count(); ++i) entries << combo.itemText(i);
        return entries;
    }

    // Declared before the dialog that points to it: members are destroyed in reverse order, so the
    // set is still there when the dialog goes.
    std::set<int> listed;
    COutputStationDlg dialog;
};

TEST_F(OutputStationDialogTest, AddModeListsEveryRtuAsNameAndIdAndPreselectsTheFirst)
{
    Prepare(true);
    QStringList entries;
    // Qt gives -1 for "no current entry", so -2 can only mean that the steps never ran.
    int preselected = -2;
    bool enabled = false;
    std::string code = "not read";
    const int result = Run([&] {
        entries = Entries(*Combo());
        preselected = Combo()->currentIndex();
        enabled = Combo()->isEnabled();
        code = CodeEdit()->text().toStdString();
        // Sent as single key events, as an operator types, where the other tests set the text at
        // once.
        QTest::keyClicks(CodeEdit(), "60101500");
        huxtest::SaveScreenshotIfAsked(dialog, "output_station_dialog.png");
        Click(Ok());
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(entries, QStringList({"North(12)", "东湖水库(1204)", "Lake (upper)(1501)"})) << "ascending RTU id";
    EXPECT_EQ(preselected, 0);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(code, "");
    EXPECT_EQ(dialog.m_rtuId, 12);
    EXPECT_EQ(dialog.m_stationCode, "60101500");
}

// The id 0 sorts first, as "Zero(0)". Since m_rtuId is 0 before the dialog opens as well, it is
// the text of the current entry that proves the preselection.
TEST_F(OutputStationDialogTest, AnRtuWithIdZeroIsPreselectedInAddMode)
{
    HostDefineRTU(0, "Zero", 5);
    Prepare(true);
    QString current;
    Run([&] {
        current = Combo()->currentText();
        Click(Ok());
    });
    EXPECT_EQ(current, "Zero(0)");
    EXPECT_EQ(dialog.m_rtuId, 0);
}

// The id in the last parentheses names the RTU, whatever the name holds.
TEST_F(OutputStationDialogTest, TheChosenEntryGivesItsRtuId)
{
    Prepare(true);
    const int result = Run([&] {
        // Index 2 is "Lake (upper)(1501)": its first parentheses hold "upper", its last ones the
        // id.
        Combo()->setCurrentIndex(2);
        Click(Ok());
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.m_rtuId, 1501);
}

// A name that holds what a form would read as its places is shown as it is,
// and confirming it gives its own id.
TEST_F(OutputStationDialogTest, ANameHoldingFormPlacesIsShownAsItIsAndGivesItsId)
{
    // If the name served as a form, "%1 river" with id 2001 could come out as "2001 river", and
    // "%s(%d)" would take its places from the arguments.
    const struct {
        int rtuId;
        const char* name;
    } cases[] = {{2001, "%1 river"}, {2002, "a%2b"}, {2003, "100%"}, {2004, "%s(%d)"}, {2005, "A%1B%2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostDefineRTU(c.rtuId, c.name, 5);
        // A new dialog for each case, opened after the case's RTU is defined; the RTU is removed
        // at the end, so the next case lists only its own beside the three of SetUp.
        COutputStationDlg one;
        one.m_addMode = true;
        one.m_listedRtuIds = &listed;
        // Joined by plain concatenation, so that no form handling touches the expected text
        // either.
        const QString entry = QString::fromStdString(std::string(c.name) + "(" + std::to_string(c.rtuId) + ")");
        QStringList entries;
        const int result = huxtest::RunDialog(one, [&] {
            QComboBox* combo = one.Control<QComboBox>(kRtuCombo);
            entries = Entries(*combo);
            // findText gives -1 for a missing entry, which would leave the combo without a choice.
            combo->setCurrentIndex(combo->findText(entry));
            Click(one.Control<QPushButton>(kIdOk));
        });
        EXPECT_TRUE(entries.contains(entry)) << entries.join(" | ").toStdString();
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(one.m_rtuId, c.rtuId);
        HostRemoveRTU(c.rtuId);
    }
}

TEST_F(OutputStationDialogTest, AnRtuThatTheListShowsIsRefusedAndAnotherThenConfirms)
{
    // 12 is the entry preselected in add mode, so the first OK meets the refusal without any
    // choice made; index 1 is then 1204.
    listed = {12};
    Prepare(true);
    std::string message;
    bool openAfterRefusal = false;
    const int result = Run([&] {
        // Set up before the click, because the click is what raises the message.
        ConfirmNextMessage(message);
        Click(Ok());
        openAfterRefusal = dialog.isVisible();
        Combo()->setCurrentIndex(1);
        Click(Ok());
    });
    EXPECT_EQ(message, kMappingExistsMessage);
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.m_rtuId, 1204);
}

TEST_F(OutputStationDialogTest, ModifyModeShowsTheRtuFixedAndItsCode)
{
    // All three ids are listed, the edited one among them, so a check for duplicates that also ran
    // in modify mode would refuse this OK.
    listed = {12, 1204, 1501};
    Prepare(false, 1204, "60101500");
    QString current;
    // Starts as the opposite of what is expected, so steps that did not run would fail the test.
    bool enabled = true;
    QString code;
    const int result = Run([&] {
        current = Combo()->currentText();
        enabled = Combo()->isEnabled();
        code = CodeEdit()->text();
        Click(Ok());
    });
    EXPECT_EQ(result, QDialog::Accepted) << "a listed RTU is no refusal in modify mode";
    EXPECT_EQ(current, "东湖水库(1204)");
    EXPECT_FALSE(enabled);
    EXPECT_EQ(code, "60101500");
    EXPECT_EQ(dialog.m_rtuId, 1204);
    EXPECT_EQ(dialog.m_stationCode, "60101500");
}

TEST_F(OutputStationDialogTest, AnEmptyCodeAndTenCharactersAreAccepted)
{
    // The ten Chinese characters take 30 bytes in UTF-8: the limit counts characters, not bytes.
    for (const std::string code : {"", "一二三四五六七八九十", "0123456789"}) {
        COutputStationDlg station;
        station.m_addMode = false;
        station.m_rtuId = 12;
        // A code other than those typed, so that the empty case shows the field was read back and
        // not skipped.
        station.m_stationCode = "old";
        const int result = huxtest::RunDialog(station, [&] {
            station.Control<QLineEdit>(kCodeEdit)->setText(QString::fromStdString(code));
            Click(station.Control<QPushButton>(kIdOk));
        });
        EXPECT_EQ(result, QDialog::Accepted) << code;
        EXPECT_EQ(station.m_stationCode, code);
    }
}

// The table holds ten characters, and a code cut at a NUL when read back
// would name another station: such a code is refused where it is typed, and
// the operator mends it.
TEST_F(OutputStationDialogTest, ACodeTooLongOrWithAControlByteIsRefusedAndTheDialogStaysOpen)
{
    using namespace std::string_literals;
    struct Case {
        // A std::string keeps its length, so "12\0ZZ"s stays five characters; as a plain C string
        // it would end at "12", an acceptable code.
        std::string typed;
        const char* message;
    };
    const Case cases[] = {
        {"12345678901", kStationCodeTooLongMessage},
        {"12\0ZZ"s, kStationCodeControlMessage},
        {"\x1b[2J", kStationCodeControlMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The same dialog serves all cases; this clears the code that the previous case confirmed.
        Prepare(true);
        std::string message;
        bool openAfterRefusal = false;
        const int result = Run([&] {
            // The explicit size carries the NUL into the field.
            CodeEdit()->setText(QString::fromUtf8(c.typed.data(), static_cast<qsizetype>(c.typed.size())));
            ConfirmNextMessage(message);
            Click(Ok());
            openAfterRefusal = dialog.isVisible();
            // Ten characters, the longest code accepted, one fewer than in the first case.
            CodeEdit()->setText("1234567890");
            Click(Ok());
        });
        EXPECT_EQ(message, c.message);
        EXPECT_TRUE(openAfterRefusal);
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(dialog.m_stationCode, "1234567890");
    }
}

TEST_F(OutputStationDialogTest, TextTypedIntoTheComboIsNoChoiceUnlessItIsAnEntry)
{
    Prepare(true);
    std::string message;
    bool openAfterRefusal = false;
    const int result = Run([&] {
        // Well formed as an entry, so reading the id from the text alone would give 77. Setting
        // the text does not itself move the combo's current index either, so going by the index
        // alone would confirm North(12).
        Combo()->lineEdit()->setText("South(77)");
        ConfirmNextMessage(message);
        Click(Ok());
        openAfterRefusal = dialog.isVisible();
        Combo()->lineEdit()->setText("Lake (upper)(1501)");
        Click(Ok());
    });
    EXPECT_EQ(message, kNoRtuChosenMessage) << "77 is no RTU the operator could pick";
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.m_rtuId, 1501);
}

TEST_F(OutputStationDialogTest, AnEmptyRtuListGivesNoChoiceAndCancelEndsIt)
{
    // Removes what SetUp defined before the dialog opens and fills its list.
    for (const int id : {12, 1204, 1501}) HostRemoveRTU(id);
    Prepare(true);
    std::string message;
    int entries = -1;
    const int result = Run([&] {
        entries = Combo()->count();
        ConfirmNextMessage(message);
        Click(Ok());
        // The refusal leaves the dialog open, so something has to close it before Run can return.
        Click(dialog.Control<QPushButton>(kIdCancel));
    });
    EXPECT_EQ(entries, 0);
    EXPECT_EQ(message, kNoRtuChosenMessage);
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(dialog.m_rtuId, 0) << "nothing chosen";
}

TEST_F(OutputStationDialogTest, EscapeCancels)
{
    Prepare(true);
    // The key goes to the dialog itself, where QDialog turns Escape into a rejection.
    const int result = Run([&] { QTest::keyClick(&dialog, Qt::Key_Escape); });
    EXPECT_EQ(result, QDialog::Rejected);
}

}  // namespace
