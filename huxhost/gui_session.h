// `huxhost gui`: the host with its window. The window is announced as the
// host's main window, the plug-in started, and a replay fed from a thread of
// its own while the GUI thread runs the window and the plug-in's dialogs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "huxhost/replay_batch.h"
#include "huxhost/replay_feeder.h"
#include "huxhost/replay_runner.h"
#include "huxhost/station_network.h"

// A dialog of the plug-in to open as soon as the window is up.
enum class GuiDialog { editProperty, outLocalData };

struct GuiOptions {
    std::string pluginPath;
    FeedPace pace;
    // Ends the program after that many seconds, dialogs open or not.
    std::optional<double> quitAfterSeconds;
    std::optional<GuiDialog> open;
    // When the replay has been fed (and the dialog of `open` is up), images
    // of the window and of that dialog are written there, and the program
    // ends.
    std::string screenshotDir;
    bool logToStderr = false;
};

// The names of the images that `screenshotDir` receives.
inline constexpr const char* kWindowImage = "host_window.png";
inline constexpr const char* kDialogImage = "host_dialog.png";

// Raises a PluginLoadError as the run command does; a missing display is the
// platform's error, as for any Qt program. The window stays until it is
// closed, the quit time comes or the screenshots are written.
ReplaySummary RunGui(const StationNetwork& network, const std::vector<ReplayBatch>& batches, const GuiOptions& options);
