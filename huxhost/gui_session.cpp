/*
 * Runs the host with its window around one plug-in session. RunGui sets up the log, the host files
 * and the network, loads the plug-in, starts it with the window announced, and then stays in the
 * Qt event loop while a feeder works through the batches. The feeder and the window share the
 * FeedCounters, which also tell the screenshot poll when feeding is over. Scope order matters
 * throughout: objects are declared so that whatever refers to another is destroyed before it.
 */
#include "huxhost/gui_session.h"

#include <QApplication>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "host/huxbase.h"
#include "huxhost/batch_feeding.h"
#include "huxhost/host_control.h"
#include "huxhost/host_files.h"
#include "huxhost/host_window.h"
#include "huxhost/plugin_loader.h"

namespace {

constexpr const char* kTitlePrefix = "huxhost - ";
constexpr const char* kStartedLine = "huxhost: plug-in started: ";
constexpr const char* kImageNotWritten = "huxhost: cannot write the image ";
constexpr int kScreenshotPollMilliseconds = 50;

// The program's application, unless one runs already (as in a test).
std::unique_ptr<QApplication> ApplicationIfNone()
{
    if (QCoreApplication::instance()) return nullptr;
    // QApplication keeps references to argc and argv for as long as it lives, so both are static
    // and not locals of this function.
    static int argc = 1;
    static char name[] = "huxhost";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QApplication>(argc, argv);
}

// The window that GetHostMainWindow gives while the plug-in runs.
class AnnouncedMainWindow {
public:
    explicit AnnouncedMainWindow(QWidget& window) { HostSetMainWindow(&window); }
    ~AnnouncedMainWindow() { HostSetMainWindow(nullptr); }
    AnnouncedMainWindow(const AnnouncedMainWindow&) = delete;
    AnnouncedMainWindow& operator=(const AnnouncedMainWindow&) = delete;
};

class StartedPlugin {
public:
    // Holds only a reference to the exports, so the loaded plug-in must outlive this object.
    // HUXLibExit then runs on every way out of the scope, an exception included.
    explicit StartedPlugin(const PluginExports& plugin) : m_plugin(plugin) { m_plugin.HUXLibInit(); }
    ~StartedPlugin() { m_plugin.HUXLibExit(); }
    StartedPlugin(const StartedPlugin&) = delete;
    StartedPlugin& operator=(const StartedPlugin&) = delete;

private:
    const PluginExports& m_plugin;
};

struct PluginInfo {
    std::string name;
    std::string description;
};

PluginInfo InfoOf(const PluginExports& plugin)
{
    int kind = 0;
    PluginInfo info;
    plugin.GetExtDBInfo(kind, info.name, info.description);
    return info;
}

QAction* ActionOf(const HostWindow& window, GuiDialog dialog)
{
    return dialog == GuiDialog::editProperty ? window.EditPropertyAction() : window.OutLocalDataAction();
}

void SaveImage(QWidget& widget, const std::string& dir, const char* name)
{
    const std::string path = (std::filesystem::path(dir) / name).string();
    // A failed save is only logged: the other image is still tried and the program still ends with
    // code 0.
    if (!widget.grab().save(QString::fromStdString(path))) WriteErrorInfo(kImageNotWritten + path);
}

// Once every batch is fed and the dialog asked for is up, the window and
// the dialog are saved and the program ends.
void TakeScreenshotsWhenReady(HostWindow& window, const FeedCounters& counters, const GuiOptions& options)
{
    // The timer is a child of the window and goes with it. The lambda holds references to the
    // counters and options, which RunGui keeps alive until after the event loop.
    auto* poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, &window, [&window, &counters, &options, poll] {
        QWidget* dialog = QApplication::activeModalWidget();
        // Without `open`, the end of feeding is enough. With it, a visible modal dialog is needed
        // too, and the next look comes 50 ms later.
        if (!counters.Done() || (options.open && !(dialog && dialog->isVisible()))) return;
        poll->stop();
        // Brings codes, counts and log up to date, as the window's own timer may not have fired
        // since the last batch.
        window.RefreshMappingCodes();
        window.Refresh();
        SaveImage(window, options.screenshotDir, kWindowImage);
        if (dialog) SaveImage(*dialog, options.screenshotDir, kDialogImage);
        QCoreApplication::exit(0);
    });
    poll->start(kScreenshotPollMilliseconds);
}

void ScheduleOptions(HostWindow& window, const FeedCounters& counters, const GuiOptions& options)
{
    if (options.open) {
        QAction* action = ActionOf(window, *options.open);
        // Triggered from the event loop and not called here: the export returns only when its
        // dialog closes, so a direct call would hold back the quit timer and the screenshots
        // below.
        QTimer::singleShot(0, action, &QAction::trigger);
    }
    if (options.quitAfterSeconds) {
        // Fractions of a second count down to the millisecond: 1.5 becomes 1500.
        const int milliseconds = static_cast<int>(*options.quitAfterSeconds * 1000.0);
        QTimer::singleShot(milliseconds, &window, [] { QCoreApplication::exit(0); });
    }
    if (!options.screenshotDir.empty()) TakeScreenshotsWhenReady(window, counters, options);
}

}  // namespace

ReplaySummary RunGui(const StationNetwork& network, const std::vector<ReplayBatch>& batches, const GuiOptions& options)
{
    ConfigureHostLog(options.logToStderr);
    MakeHostFiles();
    DefineNetwork(network);
    // Comes before the window, since Qt allows no widget without an application, and before the
    // plug-in, so that it is destroyed after both.
    const std::unique_ptr<QApplication> application = ApplicationIfNone();
    LoadedPlugin plugin(options.pluginPath);
    const PluginExports& exports = plugin.exports();
    FeedCounters counters;
    const PluginInfo info = InfoOf(exports);
    HostWindow window(network, exports, counters, kTitlePrefix + info.name);
    {
        // At the end of this block the feeder goes first, then HUXLibExit runs, then the main
        // window is withdrawn. The window itself lives on outside the block, so the plug-in never
        // has a dangling one.
        const AnnouncedMainWindow announced(window);
        const StartedPlugin started(exports);
        WriteErrorInfo(kStartedLine + info.name + " " + info.description);
        // Has to follow the plug-in's start, which registers the type names shown in the table.
        window.RefreshMappingCodes();
        window.show();
        const ReplayFeeder feeder(exports, batches, options.pace, counters);
        ScheduleOptions(window, counters, options);
        QApplication::exec();
    }
    return {counters.Batches(), counters.Samples()};
}
