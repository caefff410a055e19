// EditProperty as the host calls it: the output point dialog over the
// host's main window, filled from the settings; confirmed, the settings are
// stored and the connection reset, so that the next real-time batch reaches
// the new database; cancelled, nothing changes. And where it must not open.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <thread>

#include "core/plugin_state.h"
#include "core/settings.h"
#include "dialogs/output_point_dlg.h"
#include "dialogs/output_station_dlg.h"
#include "frame/lifecycle.h"
#include "host/owned_sample_batch.h"
#include "host/plugin_exports.h"
#include "huxhost/host_control.h"
#include "sl323/ext_db.h"
#include "sl323/ext_db_testing.h"
#include "tests/dialogs/dialog_fixture.h"

namespace {

using huxtest::Click;
using huxtest::Engine;
using huxtest::Mapping;

using Point = COutputPointDlg;
using Station = COutputStationDlg;
// The tests store this value through the ini file and through the dialog, and one searches the
// host log for it. The expected PASSWORD line in ConfirmStoresEverySetting repeats it as a
// literal, so the two must change together.
constexpr const char* kSecret = "Pw-Secret-4711";

// Fixture with one RTU, one sensor and a main window for the host. Tests write the ini file before
// StartPlugin, drive the dialog through EditWith and then queue samples to see which database
// receives them.
class EditPropertyTest : public huxtest::DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ResetExtDBForTesting();
        // The samples of QueueLevel fall on this same morning, minute 0 being exactly this clock
        // time.
        HostSetClock(CDateTime(2010, 6, 1, 8, 0, 0));
        HostDefineRTU(1204, "river", 5);
        // QueueLevel uses these same ids, 1204 for the batch and 120401 for its sample.
        HostDefineSensor(120401, 1204, 201);
        HostSetMainWindow(static_cast<QWidget*>(&window));
    }

    void TearDown() override
    {
        // Some tests have already stopped the plugin themselves, so this can be a second stop in a
        // row.
        StopPlugin();
        // The window is a member and is destroyed after TearDown, so the host's pointer to it is
        // cleared first.
        HostSetMainWindow(nullptr);
        DialogTest::TearDown();
    }

    // Queues one sample for 08:minute. Tests pass 0 first and 5 later, so the two rows differ in
    // time and can be counted and ordered. The batch is a local that ends with this call, while
    // the tests wait for the row afterwards.
    static void QueueLevel(int minute, float level)
    {
        const CDateTime time(2010, 6, 1, 8, minute, 0);
        OwnedSampleBatch batch(1204, 0, time);
        HuxSample sample{};
        sample.sensorId = 120401;
        sample.time = time;
        sample.value = level;
        batch.Append(sample);
        QueueRealtimeBatch(batch.batch());
    }

    // EditProperty with the operator's steps on its dialog; the steps end it.
    static void EditWith(const std::function<void(COutputPointDlg&)>& steps)
    {
        // Registered before EditProperty, because the call returns only after the dialog has ended
        // and nothing after it could drive the dialog. The steps are copied into the action.
        huxtest::OnNextModal<COutputPointDlg>([steps](COutputPointDlg& dialog) {
            steps(dialog);
            // A dialog left open would keep EditProperty from returning, so it is reported and
            // rejected, and the test fails instead of hanging.
            if (dialog.isVisible()) {
                ADD_FAILURE() << "the steps left the dialog open";
                dialog.reject();
            }
        });
        EditProperty();
    }

    // Started on an SQLite source of type 0 without prefix, whose first row
    // has arrived.
    bool StartWritingTo(huxtest::Sl323Database& database, const std::string& source = "First")
    {
        // Neither SAVEDATA flag is given here, so both take their defaults;
        // ConfirmStoresEverySetting relies on that.
        huxtest::WriteFile("SL323.ini", "[DATABASE]\nSOURCENAME=" + source + "\nPRENAME=\nTYPE=0\n");
        StartPlugin();
        QueueLevel(0, 1.0f);
        // Waiting for the row means the first connection has been made, so a count of connect
        // attempts read after this is a steady baseline. False means the row did not arrive in
        // time.
        return huxtest::WaitUntilEqual([&] { return database.Query("SELECT TM FROM ST_RIVER_R").size(); }, size_t{1});
    }

    static void SetText(COutputPointDlg& dialog, int id, const std::string& text)
    {
        dialog.Control<QLineEdit>(id)->setText(QString::fromStdString(text));
    }

    QMainWindow window;
};

TEST_F(EditPropertyTest, OutsideTheStartedStateNothingOpensAndNothingIsWritten)
{
    EXPECT_FALSE(huxtest::OpensADialog(EditProperty)) << "before HUXLibInit";
    StartPlugin();
    StopPlugin();
    EXPECT_FALSE(huxtest::OpensADialog(EditProperty)) << "after HUXLibExit";
    EXPECT_FALSE(huxtest::FileExists("SL323.ini"));
}

TEST_F(EditPropertyTest, AThreadOtherThanTheGuiThreadOpensNothing)
{
    StartPlugin();
    std::thread host([] { EditProperty(); });
    // The join comes before the checks, so EditProperty has returned on the other thread by the
    // time they run.
    host.join();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(huxtest::FileExists("SL323.ini"));
}

// In a host without a widget application (a headless one, or one with a
// core application only): no dialog, no abort in Qt, no settings written.
int EditPropertyWithoutWidgets()
{
    StartPlugin();
    // Called with no application object at all; the second call below runs with a core application
    // only.
    EditProperty();
    // QCoreApplication keeps references to argc and argv for as long as it lives, so they are
    // static and the name is a writable array.
    static int argc = 1;
    static char name[] = "core";
    static char* argv[] = {name, nullptr};
    const QCoreApplication core(argc, argv);
    EditProperty();
    StopPlugin();
    // The result becomes the exit code of the child process: 0 when no settings file was written,
    // 1 otherwise. An abort would not give a normal exit with 0 either.
    return huxtest::FileExists("SL323.ini") ? 1 : 0;
}

class EditPropertyWithoutWidgetsTest : public huxtest::WorkDirTest {
protected:
    void SetUp() override
    {
        WorkDirTest::SetUp();
        RecordWorkingDirectory();
        ResetSettings();
    }
};

// Run in a process of its own, which has no application yet.
TEST_F(EditPropertyWithoutWidgetsTest, NoDialogAndNoAbort)
{
    // This style starts the test binary afresh for the child instead of only forking, so no
    // application made by an earlier test is inherited.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(EditPropertyWithoutWidgets()), ::testing::ExitedWithCode(0), "");
}

TEST_F(EditPropertyTest, TheDialogIsOwnedByTheMainWindowAndFilledFromTheSettings)
{
    huxtest::WriteFile("SL323.ini",
                       "[TESTDATA]\nSAVEDATA=0\n[DATABASE]\nSOURCENAME=Src\nPRENAME=\nUSER=u\n"
                       "PASSWORD=" +
                           std::string(kSecret) + "\nTYPE=2\n");
    StartPlugin();
    QWidget* owner = nullptr;
    std::vector<std::string> texts;
    // Both start values differ from what is expected, so steps that never ran would fail the test.
    // The -2 also differs from the -1 that checkedId gives when no button is checked.
    bool testData = true;
    int type = -2;
    EditWith([&](COutputPointDlg& dialog) {
        // Everything is copied out while the dialog exists; the checks run after EditProperty has
        // returned.
        owner = dialog.parentWidget();
        for (const int id : {Point::kSourceNameEdit, Point::kUserEdit, Point::kPasswordEdit, Point::kPreNameEdit})
            texts.push_back(dialog.Control<QLineEdit>(id)->text().toStdString());
        testData = dialog.Control<QCheckBox>(Point::kTestDataCheck)->isChecked();
        // The button ids in the group are the TYPE numbers of the ini file, so TYPE=2 reads back
        // as 2.
        type = dialog.Control<QRadioButton>(Point::kTypeRadios[0])->group()->checkedId();
        Click(dialog.Control<QPushButton>(kIdCancel));
    });
    EXPECT_EQ(owner, &window);
    EXPECT_EQ(texts, std::vector<std::string>({"Src", "u", kSecret, ""}));
    EXPECT_FALSE(testData);
    EXPECT_EQ(type, 2);
}

TEST_F(EditPropertyTest, ConfirmStoresEverySettingAndTheNextWriteConnectsAnew)
{
    huxtest::Sl323Database first(Engine::sqlite, 0, "First");
    huxtest::Sl323Database second(Engine::sqlite, 0, "Second");
    ASSERT_TRUE(StartWritingTo(first));
    const int attempts = ExtDBConnectAttempts();

    EditWith([](COutputPointDlg& dialog) {
        SetText(dialog, Point::kSourceNameEdit, "Second");
        SetText(dialog, Point::kPasswordEdit, kSecret);
        // A click toggles the box, so it clears the flag only because the box opens ticked.
        Click(dialog.Control<QCheckBox>(Point::kErrorDataCheck));
        Click(dialog.Control<QPushButton>(kIdOk));
    });
    EXPECT_EQ(CurrentSettings().sourceName, "Second");
    EXPECT_EQ(CurrentSettings().password, kSecret);
    EXPECT_FALSE(CurrentSettings().errorData) << "absent, the flag read as set; the operator cleared it";
    const std::string ini = huxtest::ReadFile("SL323.ini");
    // Both flags share the key SAVEDATA, so each is searched together with its section header.
    for (const char* line : {"SOURCENAME=Second", "PASSWORD=Pw-Secret-4711", "PRENAME=", "USER=", "TYPE=0",
                             "[TESTDATA]\nSAVEDATA=1", "[ERRORDATA]\nSAVEDATA=0"})
        EXPECT_NE(ini.find(line), std::string::npos) << line << " in\n" << ini;

    QueueLevel(5, 2.0f);
    ASSERT_TRUE(huxtest::WaitUntilEqual([&] { return second.Query("SELECT TM FROM ST_RIVER_R").size(); }, size_t{1}));
    // Exactly one more attempt: confirming dropped the old connection, and the next write opened
    // one to Second.
    EXPECT_EQ(ExtDBConnectAttempts(), attempts + 1);
    // Still the one row from StartWritingTo, so the second sample did not go to the old source as
    // well.
    EXPECT_EQ(first.Query("SELECT TM FROM ST_RIVER_R").size(), 1u);
    EXPECT_EQ(HostReadLog().find(kSecret), std::string::npos) << "the password never reaches the log";
}

TEST_F(EditPropertyTest, CancelChangesNeitherTheFileNorTheTableNorTheConnection)
{
    huxtest::Sl323Database first(Engine::sqlite, 0, "First");
    // Gives the mapping list the row that the steps select and delete.
    InsertMapping(1204, "R1");
    ASSERT_TRUE(StartWritingTo(first));
    const std::string settings = huxtest::ReadFile("SL323.ini");
    const int attempts = ExtDBConnectAttempts();

    EditWith([](COutputPointDlg& dialog) {
        SetText(dialog, Point::kSourceNameEdit, "Other");
        Click(dialog.Control<QRadioButton>(Point::kTypeRadios[2]));
        dialog.Control<QTableWidget>(Point::kMappingList)->selectRow(0);
        Click(dialog.Control<QPushButton>(Point::kIdDelete));
        Click(dialog.Control<QPushButton>(kIdCancel));
    });
    EXPECT_EQ(huxtest::ReadFile("SL323.ini"), settings);
    EXPECT_EQ(CurrentSettings().sourceName, "First");
    EXPECT_EQ(TableMappings(), std::vector<Mapping>({{1204, "R1"}}));
    QueueLevel(5, 2.0f);
    // Two rows in First, the one from the start and this one, show that the edited source name was
    // not used.
    ASSERT_TRUE(huxtest::WaitUntilEqual([&] { return first.Query("SELECT TM FROM ST_RIVER_R").size(); }, size_t{2}));
    EXPECT_EQ(ExtDBConnectAttempts(), attempts) << "the connection was kept";
}

// The whole path as an operator walks it: a new data source, user and owner
// prefix confirmed in the dialog take the next real-time batch from SQLite
// to PostgreSQL.
TEST_F(EditPropertyTest, ConfirmedSourceAndPrefixTakeTheNextBatchToPostgres)
{
    HUX_REQUIRE_POSTGRES();
    huxtest::Sl323Database sqlite(Engine::sqlite, 0, "Local");
    huxtest::Sl323Database postgres(Engine::postgresql, 0, "Server");
    ASSERT_TRUE(StartWritingTo(sqlite, "Local"));

    // The variable may be unset, and building a std::string from a null pointer is undefined,
    // hence the fallback below.
    const char* user = std::getenv("HUX_TEST_PG_USER");
    EditWith([&](COutputPointDlg& dialog) {
        SetText(dialog, Point::kSourceNameEdit, "Server");
        SetText(dialog, Point::kUserEdit, user ? user : "");
        SetText(dialog, Point::kPreNameEdit, postgres.OwnerPrefix());
        Click(dialog.Control<QPushButton>(kIdOk));
    });
    QueueLevel(5, 2.5f);
    // Waits until the query is no longer empty; on a timeout the host log is printed with the
    // failure.
    ASSERT_TRUE(huxtest::WaitUntilEqual(
        [&] { return postgres.Query("SELECT Z FROM " + postgres.Table("ST_RIVER_R")).empty(); }, false))
        << HostReadLog();
    // The level 2.5 is read back with three decimals, and the station code is the RTU id because
    // no mapping exists.
    EXPECT_EQ(postgres.Query("SELECT STCD, Z FROM " + postgres.Table("ST_RIVER_R")),
              std::vector<huxtest::Row>({{"1204", "2.500"}}));
    EXPECT_EQ(sqlite.Query("SELECT TM FROM ST_RIVER_R").size(), 1u);
}

// A mapping confirmed in the dialog is in the table at once, but keys the
// samples only from the next start.
TEST_F(EditPropertyTest, AConfirmedMappingWritesUnderItsCodeFromTheNextStart)
{
    huxtest::Sl323Database external(Engine::sqlite, 0, "SL323");
    huxtest::WriteFile("SL323.ini", "[DATABASE]\nSOURCENAME=SL323\nPRENAME=\nTYPE=0\n");
    StartPlugin();
    EditWith([](COutputPointDlg& dialog) {
        // Registered from within the outer steps, before the click on Add that opens the station
        // dialog. That click returns once the inner dialog has closed, so the OK after it goes to
        // the outer one.
        huxtest::OnNextModal<COutputStationDlg>([](COutputStationDlg& station) {
            auto* combo = station.Control<QComboBox>(Station::kRtuCombo);
            // The combo shows each RTU as name(id), so this text must match the RTU defined in
            // SetUp.
            combo->setCurrentIndex(combo->findText("river(1204)"));
            station.Control<QLineEdit>(Station::kStationCodeEdit)->setText("60101500");
            Click(station.Control<QPushButton>(kIdOk));
        });
        Click(dialog.Control<QPushButton>(Point::kIdAdd));
        Click(dialog.Control<QPushButton>(kIdOk));
    });
    EXPECT_EQ(TableMappings(), std::vector<Mapping>({{1204, "60101500"}}));

    QueueLevel(0, 1.0f);
    ASSERT_TRUE(
        huxtest::WaitUntilEqual([&] { return external.Query("SELECT STCD FROM ST_RIVER_R").size(); }, size_t{1}));
    EXPECT_EQ(external.Query("SELECT STCD FROM ST_RIVER_R"), std::vector<huxtest::Row>({{"1204"}}))
        << "the maps are not rebuilt by the dialog";

    // The restart builds the maps again from the table, now with 1204 mapped to 60101500.
    StopPlugin();
    StartPlugin();
    QueueLevel(5, 2.0f);
    ASSERT_TRUE(
        huxtest::WaitUntilEqual([&] { return external.Query("SELECT STCD FROM ST_RIVER_R").size(); }, size_t{2}));
    // Ordered by time, 08:00 comes first under the RTU id and 08:05 second under the mapped code;
    // the earlier row is not rewritten.
    EXPECT_EQ(external.Query("SELECT STCD FROM ST_RIVER_R ORDER BY TM"),
              std::vector<huxtest::Row>({{"1204"}, {"60101500"}}));
}

}  // namespace
