// The re-export the whole way, as an operator makes it: rows that the
// real-time path wrote are deleted from the external database; OutLocalData
// opens the options dialog over the host's window, two stations are ticked
// and a range set, export is pressed; the progress dialog counts to its
// total and closes, and the rows are back. A run stopped with Stop ends
// early, the next runs in full, and the plug-in's exit in the middle of a
// run takes the progress dialog down before it returns.
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "core/domain_types.h"
#include "dialogs/caption_progress_ctrl.h"
#include "dialogs/out_local_data_dlg.h"
#include "dialogs/out_local_progress_dlg.h"
#include "frame/lifecycle.h"
#include "host/plugin_exports.h"
#include "huxhost/host_control.h"
#include "reexport/export_busy.h"
#include "reexport/outlocal_messages.h"
#include "tests/reexport/reexport_fixture.h"
#include "tests/support/modal_driver.h"

namespace reexporttest {
namespace {

using Options = COutLocalDataDlg;
using Progress = COutLocalProgressDlg;

constexpr int kRiver = 1204;
constexpr int kReservoir = 1300;
const std::vector<std::string> kStations = {"1204", "1300"};
// Long enough that a run cannot end on its own within any wait of a test:
// its pauses alone take 40 s.
const CDateTime kLongRunEnd = At(400, 0, 0);

// Pumps the GUI thread's events, the deferred deletes included, as the
// host's event loop does, until the condition holds.
::testing::AssertionResult ProcessUntil(const std::function<bool()>& condition, const std::string& what)
{
    const bool held = huxtest::ProcessEventsUntil(
        [&condition] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return condition();
        },
        10.0);
    if (held) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "waited 10 s for " << what;
}

// What the progress dialog's bar shows when the run's done reaches it.
class DoneWatcher : public QObject {
public:
    explicit DoneWatcher(Progress& dialog) { dialog.installEventFilter(this); }

    int position = -1;
    std::string caption;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (static_cast<uint32_t>(event->type()) == kWmOutLocalDone) {
            const CCaptionProgressCtrl* bar = static_cast<Progress*>(watched)->ProgressBar();
            position = bar->GetPos();
            caption = bar->GetWindowText().toStdString();
        }
        return false;
    }
};

void SetPicker(const Options& dialog, int id, const CDateTime& time)
{
    CDateTime::Fields f;
    time.GetFields(f);
    auto* picker = dialog.Control<QDateTimeEdit>(id);
    picker->setDateTime(QDateTime(QDate(f.year, f.month, f.day), QTime(f.hour, f.minute), picker->timeSpec()));
}

class OperatorReexportTest : public ReexportTest {
protected:
    void SetUp() override
    {
        ReexportTest::SetUp();
        huxtest::TestApplication();
        UseDatabase(Engine::sqlite, 0);
        DefineNamedRtu(kRiver, "青龙河", kRtuRiver, {kDataRainfall, kDataWaterLevel});
        DefineNamedRtu(kReservoir, "东湖水库", kRtuReservoir, {kDataWaterLevel});
        HostDefineRTU(1400, "Not in the station table", kRtuRiver);
        HostDefineRTU(1500, "西闸", kRtuSluice);
        for (const char* station : {"1204", "1300", "1500"}) Db().AddStation(station);
        window = std::make_unique<QMainWindow>();
        HostSetMainWindow(static_cast<QWidget*>(window.get()));
    }

    void TearDown() override
    {
        huxtest::CancelPendingModalActions();
        StopPlugin();
        HostSetMainWindow(nullptr);
        window.reset();
        ReexportTest::TearDown();
    }

    static void DefineNamedRtu(int rtuId, const char* name, int rtuType, std::initializer_list<int> dataTypes)
    {
        HostDefineRTU(rtuId, name, rtuType);
        for (const int dataType : dataTypes) HostDefineSensor(SensorOf(rtuId, dataType), rtuId, dataType);
    }

    // Levels and rain on the first two days, through the real-time path;
    // the first rain reading lies before the runs, so that the first one in
    // them has its rain over it.
    void WriteRealtimeRows()
    {
        Live(kRiver, kDataRainfall, At(0, 7, 55), 99.5f);
        for (const int day : {0, 1}) {
            LiveSeries(kRiver, kDataRainfall, At(day, 8, 0), 4, 100.0f, 0.5f);
            LiveSeries(kRiver, kDataWaterLevel, At(day, 8, 0), 4, 10.0f, 0.02f);
            LiveSeries(kReservoir, kDataWaterLevel, At(day, 9, 0), 3, 50.0f, -0.01f);
        }
    }

    void Start()
    {
        StartPlugin();
        huxtest::UseDatabaseSettings(Db(), 0);
    }

    // OutLocalData with the first two stations ticked over the range and export
    // pressed; gives the progress dialog of the run.
    QPointer<Progress> ExportThroughTheDialog(const CDateTime& start, const CDateTime& end,
                                              const std::string& screenshot = {})
    {
        huxtest::OnNextModal<Options>([&](Options& dialog) {
            EXPECT_EQ(dialog.parentWidget(), window.get());
            auto* list = dialog.Control<QListWidget>(Options::kStationList);
            ASSERT_EQ(list->count(), 3) << "the stations of the station table";
            for (const int row : {0, 1}) list->item(row)->setCheckState(Qt::Checked);
            SetPicker(dialog, Options::kStartPicker, start);
            SetPicker(dialog, Options::kEndPicker, end);
            if (!screenshot.empty()) huxtest::SaveScreenshotIfAsked(dialog, screenshot);
            QTest::mouseClick(dialog.Control<QPushButton>(kIdOk), Qt::LeftButton);
            EXPECT_FALSE(dialog.isVisible()) << "export closes the options dialog";
        });
        OutLocalData();
        return window->findChild<Progress*>();
    }

    // The run counts to its total: at its done the bar is full, and then
    // the dialog goes.
    static void ExpectCountsToItsTotalAndCloses(const QPointer<Progress>& progress, int total)
    {
        ASSERT_FALSE(progress.isNull()) << "the progress dialog is up after OutLocalData returned";
        EXPECT_TRUE(progress->isVisible());
        int lower = -1;
        int upper = -1;
        progress->ProgressBar()->GetRange(lower, upper);
        EXPECT_EQ(upper - lower, total);
        DoneWatcher done(*progress);
        EXPECT_TRUE(ProcessUntil([&] { return progress.isNull() && !ExportBusy(); }, "the dialog freed"));
        EXPECT_EQ(done.position, total);
        EXPECT_EQ(done.caption, "已完成 100.0%");
    }

    static ::testing::AssertionResult StepsShown(const QPointer<Progress>& progress, int steps)
    {
        return ProcessUntil([&] { return progress.isNull() || progress->ProgressBar()->GetPos() >= steps; },
                            std::to_string(steps) + " steps shown");
    }

    std::unique_ptr<QMainWindow> window;
};

TEST_F(OperatorReexportTest, RunsStoppedAndFullRunsFromTheOptionsDialog)
{
    WriteRealtimeRows();
    const std::map<std::string, Rows> written = ExternalSnapshot(kStations, 0);
    ASSERT_FALSE(written.at("ST_RIVER_R").empty());
    ASSERT_FALSE(written.at("ST_PPTN_R").empty());
    DeleteExternalFrom(kStations, At(0, 8, 0), 0);
    ASSERT_NE(ExternalSnapshot(kStations, 0), written);
    Start();

    ExpectCountsToItsTotalAndCloses(ExportThroughTheDialog(At(0, 8, 0), At(2, 8, 0), "out_local_data_dialog.png"), 4);
    EXPECT_EQ(ExternalSnapshot(kStations, 0), written) << "the rows are back";

    const QPointer<Progress> stopped = ExportThroughTheDialog(At(0, 8, 0), kLongRunEnd);
    ASSERT_TRUE(StepsShown(stopped, 1));
    ASSERT_FALSE(stopped.isNull());
    QTest::mouseClick(stopped->Control<QPushButton>(Progress::kStopButton), Qt::LeftButton);
    const QPointer<CCaptionProgressCtrl> bar = stopped->ProgressBar();
    int shown = 0;
    ASSERT_TRUE(ProcessUntil(
        [&] {
            if (bar) shown = bar->GetPos();
            return stopped.isNull() && !ExportBusy();
        },
        "the stopped run's end"));
    EXPECT_LT(shown, 800) << "stopped early";

    DeleteExternalFrom(kStations, At(0, 8, 0), 0);
    const QPointer<Progress> full = ExportThroughTheDialog(At(0, 8, 0), At(5, 8, 0));
    ASSERT_TRUE(StepsShown(full, 4));
    if (full) huxtest::SaveScreenshotIfAsked(*full, "out_local_progress_dialog.png");
    ExpectCountsToItsTotalAndCloses(full, 10);
    EXPECT_EQ(ExternalSnapshot(kStations, 0), written);
    EXPECT_TRUE(HostLogLinesWith("Error").empty());
}

// The exit stops the run and frees its progress dialog and relay before it
// returns, so that nothing of the plug-in is left for the event loop after
// the library is unloaded; OutLocalData then opens nothing.
TEST_F(OperatorReexportTest, TheExitInTheMiddleOfARunEndsItCleanly)
{
    Start();
    const QPointer<Progress> progress = ExportThroughTheDialog(At(0, 8, 0), kLongRunEnd);
    ASSERT_TRUE(StepsShown(progress, 1));
    ASSERT_FALSE(progress.isNull());
    StopPlugin();
    EXPECT_TRUE(progress.isNull()) << "freed by the exit itself";
    EXPECT_FALSE(ExportBusy());
    EXPECT_FALSE(CurrentWorkerSlots().localExport);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->findChild<Progress*>(), nullptr);

    EXPECT_FALSE(huxtest::OpensADialog(OutLocalData)) << "after HUXLibExit";
}

}  // namespace
}  // namespace reexporttest
