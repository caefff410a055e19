// The host's window, run in this process with the plug-ins loaded as the
// program loads them: the RTU list with the mapped codes and what was fed,
// the growing log, the menu calling the dialog exports, and a replay that
// goes on while the plug-in's settings dialog is open, and a re-export
// started from the menu that runs while the window goes on.
#include "huxhost/host_window.h"

#include <QAction>
#include <QDialog>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <filesystem>

#include "base/owed_record_file.h"
#include "host/huxbase.h"
#include "huxhost/gui_session.h"
#include "huxhost/host_control.h"
#include "tests/huxhost/host_program_process.h"
#include "tests/support/files.h"
#include "tests/support/modal_driver.h"
#include "tests/support/settings_file.h"
#include "tests/support/sl323_databases.h"
#include "tests/support/sql_connection.h"
#include "tests/support/waiting.h"
#include "tests/support/work_dir.h"

namespace {

using huxtest::ReadFile;

// The values are the column indexes of the window's RTU table, counted from 0 in the order shown.
// The first test loops from kName to kLastSample, so the order and the two ends must stay in step
// with the table.
enum Column { kName, kId, kType, kCode, kSamples, kLastSample };

// The fixture gives each test a work directory and a network of two RTUs. RunWindow blocks in the
// window's event loop while the test's callback acts on the window, so tests copy what they need
// into locals and check it after the loop has ended.
class HostWindowTest : public huxtest::WorkDirTest {
protected:
    HostWindowTest() { huxtest::TestApplication(); }

    void SetUp() override
    {
        WorkDirTest::SetUp();
        network.AddRtu({1204, 2, "东湖水库"});
        network.AddRtu({1501, 5, "青龙河"});
        // Batches feeds sensor 12041 alone. Sensor 15011 gets no sample, so the row of RTU 1501
        // keeps the count 0 and an empty time.
        network.AddSensor({12041, 1204, 201, "库水位"});
        network.AddSensor({15011, 1501, 100, "雨量"});
    }

    void TearDown() override
    {
        // An action still waiting for a dialog may refer to locals of a test body that has ended,
        // so it is dropped before the next test can open one.
        huxtest::CancelPendingModalActions();
        WorkDirTest::TearDown();
    }

    // `count` five-minute batches of RTU 1204 from 2024-06-01 08:00.
    static std::vector<ReplayBatch> Batches(int count)
    {
        std::vector<ReplayBatch> batches;
        for (int i = 0; i < count; ++i) {
            ReplayBatch batch;
            batch.rtuId = 1204;
            // Batch i lies 5 * i minutes after 08:00, so Batches(3) ends at 08:10:00, the time the
            // first test expects in the last column.
            batch.time = CDateTime(2024, 6, 1, 8, 0, 0) + CDateTimeSpan(0, 0, 5 * i, 0);
            // Each batch holds exactly one sample. The tests below rely on it when they compare
            // the number of batches fed with the samples cell of RTU 1204.
            batch.samples.push_back({12041, 95.0f + 0.01f * static_cast<float>(i), 0, 0});
            batches.push_back(batch);
        }
        return batches;
    }

    // Runs the window; `whileUp` runs in its event loop, from a timer (so
    // that the events posted meanwhile reach their receivers while it
    // waits), and ends it.
    ReplaySummary RunWindow(const GuiOptions& options, const std::vector<ReplayBatch>& batches,
                            const std::function<void(HostWindow&)>& whileUp)
    {
        QTimer start;
        start.setSingleShot(true);
        QObject::connect(&start, &QTimer::timeout, [whileUp] {
            // Both casts are unchecked: the code relies on the announced main window being a
            // HostWindow.
            auto* window = static_cast<HostWindow*>(static_cast<QWidget*>(GetHostMainWindow()));
            if (window) whileUp(*window);
            EXPECT_NE(window, nullptr) << "the window is announced as the host's main window";
            // Reached with a null window too, and after a failed ASSERT in whileUp, which returns
            // from that callback only. Without it the event loop would run on and RunWindow would
            // not return.
            QCoreApplication::exit(0);
        });
        // A timer of 0 ms fires only once an event loop runs, so the callback starts inside RunGui
        // and not here.
        start.start(0);
        return RunGui(network, batches, options);
    }

    static std::string Cell(const HostWindow& window, int row, int column)
    {
        // A cell without an item reads as an empty string, the same as an item with empty text.
        const QTableWidgetItem* item = window.RtuTable()->item(row, column);
        return item ? item->text().toStdString() : std::string();
    }

    StationNetwork network;
};

GuiOptions Options(const char* plugin, double pauseSeconds = 0.0)
{
    GuiOptions options;
    options.pluginPath = plugin;
    options.pace.pauseSeconds = pauseSeconds;
    return options;
}

TEST_F(HostWindowTest, TheWindowListsTheRtusWithTheirCodesAndWhatWasFed)
{
    {
        // The inner block ends this connection before the window starts. Only 1501 gets a mapped
        // code, so the code cell of 1204 must stay empty.
        huxtest::SqlConnection host("DRIVER={SQLite3};Database=" + PathIn("HUXCOMM.MDB") + ";");
        host.Exec("CREATE TABLE HUXTOSLID (RTUID INT NOT NULL PRIMARY KEY, SLID TEXT(10))");
        host.Exec("INSERT INTO HUXTOSLID VALUES (1501, '60101500')");
    }
    std::vector<std::vector<std::string>> rows;
    const ReplaySummary summary = RunWindow(Options(FAKE_PLUGIN_PATH), Batches(3), [&](HostWindow& window) {
        ASSERT_TRUE(huxtest::ProcessEventsUntil([&] { return window.Counters().Done(); }));
        // Done() tells that the feeding has ended, not that the table shows it, so the table is
        // brought up to date before it is read.
        window.Refresh();
        for (int row = 0; row < window.RtuTable()->rowCount(); ++row) {
            std::vector<std::string> cells;
            for (int column = kName; column <= kLastSample; ++column) cells.push_back(Cell(window, row, column));
            rows.push_back(cells);
        }
    });
    EXPECT_EQ(summary.batches, 3u);
    EXPECT_EQ(summary.samples, 3u);
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                        {"东湖水库", "1204", "2", "", "3", "2024-06-01 08:10:00"},
                        {"青龙河", "1501", "5", "60101500", "0", ""},
                    }));
}

TEST_F(HostWindowTest, TheStatusBarShowsWhatThePluginOwesTheExternalDatabase)
{
    std::string status;
    RunWindow(Options(FAKE_PLUGIN_PATH), Batches(1), [&](HostWindow& window) {
        window.Refresh();
        EXPECT_EQ(window.statusBar()->currentMessage().toStdString().find("欠外部库"), std::string::npos);
        // The record's directory may not exist yet in a fresh work directory, and a file cannot be
        // created without it.
        std::filesystem::create_directories(std::filesystem::path(PathIn(kOwedRecordPath)).parent_path());
        // Three different pairs of day and station, with 1204 on two days, make 3 station-days of
        // 2 stations. Station 1300 is not in the network and is counted all the same.
        huxtest::WriteFile(PathIn(kOwedRecordPath), "2010-06-01\t1204\n2010-06-02\t1204\n2010-06-01\t1300\n");
        window.Refresh();
        status = window.statusBar()->currentMessage().toStdString();
    });
    EXPECT_NE(status.find("；欠外部库 3 个站日（2 个站）"), std::string::npos) << status;
}

TEST_F(HostWindowTest, TheLogViewGrowsWithTheHostLog)
{
    std::string shown;
    RunWindow(Options(FAKE_PLUGIN_PATH), {}, [&](HostWindow& window) {
        WriteErrorInfo("first line");
        // No Refresh() here: the window has to pick up the line by itself while events are
        // processed.
        ASSERT_TRUE(
            huxtest::ProcessEventsUntil([&] { return window.LogView()->toPlainText().contains("first line"); }));
        WriteErrorInfo("second line");
        ASSERT_TRUE(
            huxtest::ProcessEventsUntil([&] { return window.LogView()->toPlainText().contains("second line"); }));
        shown = window.LogView()->toPlainText().toStdString();
    });
    const std::vector<std::string> lines = huxtest::TextLines(shown);
    ASSERT_GE(lines.size(), 2u) << shown;
    // Only the endings are compared, as each log line carries text before the message, and other
    // lines may stand above these two.
    EXPECT_TRUE(lines[lines.size() - 2].ends_with(" first line")) << shown;
    EXPECT_TRUE(lines.back().ends_with(" second line")) << "each line once: " << shown;
}

// The pane shows each new line while it is at its bottom; scrolled up by the
// operator, it keeps the place; a long line wraps at the pane's width.
TEST_F(HostWindowTest, TheLogViewFollowsNewLinesUnlessScrolledUpAndWraps)
{
    RunWindow(Options(FAKE_PLUGIN_PATH), {}, [&](HostWindow& window) {
        QPlainTextEdit& view = *window.LogView();
        QScrollBar& bar = *view.verticalScrollBar();
        // Refreshes once after the whole group, so that many lines arrive in one update. They are
        // numbered from 0, so the last of 50 ends in 49.
        const auto WriteLines = [&](const std::string& what, int count) {
            for (int i = 0; i < count; ++i) WriteErrorInfo(what + " " + std::to_string(i));
            window.Refresh();
        };
        WriteLines("filling", 200);
        // Without a range to scroll, value and maximum would both be 0 and the checks below would
        // pass without showing anything.
        ASSERT_GT(bar.maximum(), 0) << "more lines than the pane shows";
        EXPECT_EQ(bar.value(), bar.maximum()) << "at the last line";

        bar.setValue(bar.maximum() / 2);
        const int place = bar.value();
        WriteLines("while reading", 50);
        EXPECT_EQ(bar.value(), place) << "the operator's place is kept";
        EXPECT_LT(bar.value(), bar.maximum());

        // Going back to the bottom must turn the following on again after the operator's reading.
        bar.setValue(bar.maximum());
        WriteLines("back at the bottom", 50);
        EXPECT_EQ(bar.value(), bar.maximum());
        EXPECT_TRUE(view.toPlainText().endsWith("back at the bottom 49"));

        // Lines that came while the window was hidden are followed too.
        window.hide();
        WriteLines("while hidden", 50);
        window.show();
        // Lets the pending show and layout events take effect before the bar is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(bar.value(), bar.maximum()) << "hidden";

        // Whatever the pane's height, a last line cut by the pane's edge too.
        for (int height = 400; height < 440; ++height) {
            window.resize(window.width(), height);
            // The resize has to be laid out first, since the bar's maximum depends on the pane's
            // height. The next line then starts from the true bottom.
            QCoreApplication::processEvents();
            bar.setValue(bar.maximum());
            WriteLines("at height " + std::to_string(height), 1);
            EXPECT_EQ(bar.value(), bar.maximum()) << "height " << height;
        }

        EXPECT_EQ(view.lineWrapMode(), QPlainTextEdit::WidgetWidth);
        // A run of 2000 letters without a space can only wrap inside the word.
        WriteErrorInfo("long " + std::string(2000, 'x'));
        window.Refresh();
        // The long line was written last, so it is the document's last block. Its layout counts
        // the visual lines that the one block takes up.
        const QTextLayout* layout = view.document()->lastBlock().layout();
        ASSERT_NE(layout, nullptr);
        EXPECT_GT(layout->lineCount(), 1) << "the long line wraps";
        EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0) << "nothing to scroll sideways";
        WriteLines("after the long line", 20);
        EXPECT_EQ(bar.value(), bar.maximum());
    });
}

TEST_F(HostWindowTest, TheMenuEntriesCallThePluginsDialogExports)
{
    RunWindow(Options(FAKE_PLUGIN_PATH), {}, [](HostWindow& window) {
        window.EditPropertyAction()->trigger();
        window.OutLocalDataAction()->trigger();
    });
    // Read after RunWindow has returned, as HUXLibExit and unload come only at the end of the run.
    // The two dialog calls must stand between init and exit, in the order they were triggered.
    EXPECT_EQ(huxtest::TextLines(ReadFile("plugin_calls.txt")),
              (std::vector<std::string>{"load", "GetExtDBInfo", "HUXLibInit", "EditProperty", "OutLocalData",
                                        "HUXLibExit", "unload"}));
}

// The acquisition does not wait for the operator: while the settings dialog
// is modal over the window, the replay thread goes on calling SaveRTDB, and
// the window behind the dialog shows it.
TEST_F(HostWindowTest, AReplayGoesOnFeedingWhileTheSettingsDialogIsOpen)
{
    // The pause and the 400 batches keep the replay running long enough: at least five more
    // batches must come after the dialog has opened.
    GuiOptions options = Options(REAL_PLUGIN_PATH, 0.01);
    options.open = GuiDialog::editProperty;
    QWidget* owner = nullptr;
    QWidget* mainWindow = nullptr;
    std::string title;
    size_t fedWhenOpened = 0;
    size_t fedWhileOpen = 0;
    std::string shownWhileOpen;
    RunWindow(options, Batches(400), [&](HostWindow& window) {
        mainWindow = &window;
        // Runs while the dialog is modal, by either way below, and handles events itself so that
        // the window can update behind it.
        const auto whileOpen = [&](QDialog& dialog) {
            owner = dialog.parentWidget();
            title = dialog.windowTitle().toStdString();
            fedWhenOpened = window.Counters().Batches();
            // If 12 batches were fed at the opening, this holds from 17 on.
            const auto moreFed = [&] { return window.Counters().Batches() >= fedWhenOpened + 5; };
            const auto shown = [&] { return Cell(window, 0, kSamples) != std::to_string(fedWhenOpened); };
            EXPECT_TRUE(huxtest::ProcessEventsUntil([&] { return moreFed() && shown(); }));
            fedWhileOpen = window.Counters().Batches();
            shownWhileOpen = Cell(window, 0, kSamples);
            EXPECT_EQ(QApplication::activeModalWidget(), &dialog) << "still open";
            // Ends the dialog's modal loop, which would otherwise hold up the rest of the run.
            dialog.reject();
        };
        // --open may have opened it before this runs.
        if (auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            whileOpen(*open);
        } else {
            huxtest::OnNextModal<QDialog>(whileOpen);
        }
        // An empty title means that whileOpen has not run yet. When it was called directly above,
        // this holds at once.
        ASSERT_TRUE(huxtest::ProcessEventsUntil([&] { return !title.empty(); }));
    });
    EXPECT_EQ(title, "输出点号定义");
    // The pointers are only compared here, not followed, since the window's run is over.
    EXPECT_EQ(owner, mainWindow) << "the dialog is owned by the host's main window";
    EXPECT_GE(fedWhileOpen, fedWhenOpened + 5);
    EXPECT_NE(shownWhileOpen, std::to_string(fedWhenOpened));
}

// The plug-in's widgets by what they show: its classes are its own.
template <class Widget>
Widget* ShowingText(const QWidget& parent, const char* text)
{
    for (Widget* widget : parent.findChildren<Widget*>()) {
        // The whole text must match, and the first match wins. With no match the result is null.
        if (widget->text() == QString::fromUtf8(text)) return widget;
    }
    return nullptr;
}

QDialog* ProgressWindowOf(const QWidget& window)
{
    for (QDialog* dialog : window.findChildren<QDialog*>()) {
        // Hidden dialogs are passed over. The title is compared in full, its doubled 站 included,
        // so a change of the plug-in's title must be made here too.
        if (dialog->isVisible() && dialog->windowTitle() == QString::fromUtf8("导出SL323遥测站站本地数据"))
            return dialog;
    }
    return nullptr;
}

// The menu entry starts a real run of the export thread: its progress
// window counts over the host's window while the replay goes on feeding and
// the window shows it; Stop ends the run and the progress window goes.
TEST_F(HostWindowTest, AReexportStartedFromTheMenuRunsWhileTheWindowGoesOn)
{
    huxtest::Sl323Database database(huxtest::Engine::sqlite, 0);
    database.AddStation("1204");
    // Written before RunWindow, because the plug-in is loaded and started in there.
    huxtest::WriteSettingsFile(huxtest::SettingsFileFor(database, 0));
    std::string listed;
    std::string shownWhileRunning;
    size_t fedWhenStarted = 0;
    size_t fedWhileRunning = 0;
    bool progressGone = false;
    RunWindow(Options(REAL_PLUGIN_PATH, 0.01), Batches(400), [&](HostWindow& window) {
        // Set up before the trigger: the selection dialog is modal, so trigger() returns only
        // after this action has ticked the station and started the export.
        huxtest::OnNextModal<QDialog>([&](QDialog& dialog) {
            auto* list = dialog.findChild<QListWidget*>();
            ASSERT_NE(list, nullptr);
            ASSERT_EQ(list->count(), 1);
            listed = list->item(0)->text().toStdString();
            list->item(0)->setCheckState(Qt::Checked);
            ShowingText<QPushButton>(dialog, "导出数据")->click();
        });
        window.OutLocalDataAction()->trigger();
        QDialog* progress = ProgressWindowOf(window);
        ASSERT_NE(progress, nullptr) << "the run's progress window is up when the menu entry returns";
        // A QPointer becomes null when its object is deleted, so the end of the window can be seen
        // without touching a dangling pointer.
        const QPointer<QDialog> watched(progress);
        auto* bar = progress->findChild<QProgressBar*>();
        fedWhenStarted = window.Counters().Batches();
        const auto counting = [&] { return bar->text().startsWith(QString::fromUtf8("已完成")); };
        const auto moreFed = [&] { return window.Counters().Batches() >= fedWhenStarted + 5; };
        const auto shown = [&] { return Cell(window, 0, kSamples) != std::to_string(fedWhenStarted); };
        // All three must hold at the same moment: the export has begun to count, five more batches
        // were fed, and the table shows a new number.
        ASSERT_TRUE(huxtest::ProcessEventsUntil([&] { return counting() && moreFed() && shown(); }))
            << bar->text().toStdString();
        fedWhileRunning = window.Counters().Batches();
        shownWhileRunning = Cell(window, 0, kSamples);
        ShowingText<QPushButton>(*progress, "停止")->click();
        progressGone = huxtest::ProcessEventsUntil([&] {
            // Qt holds back deletions asked for with deleteLater() while events are processed in a
            // loop nested like this one, so they are delivered by hand. Otherwise the wait could
            // time out on a window already closed.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return watched.isNull();
        });
    });
    // The list shows name and number as "name(id)". It has this one entry, although the network
    // has two RTUs.
    EXPECT_EQ(listed, "东湖水库(1204)");
    EXPECT_GE(fedWhileRunning, fedWhenStarted + 5);
    EXPECT_NE(shownWhileRunning, std::to_string(fedWhenStarted));
    EXPECT_TRUE(progressGone) << "Stop ends the run and its window goes";
}

}  // namespace
