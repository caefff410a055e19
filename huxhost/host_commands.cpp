/*
 * Carries out a parsed command line and turns the outcome into an exit code. RunCommand wraps
 * Dispatch, which picks one function per command; errors in files or in loading the plug-in are
 * thrown from below and become one line on err and a code there. Run and Gui share a path: read
 * the inputs, copy the command line into an options struct, feed the plug-in, print the totals,
 * then let AfterPluginExit choose the code. Simulate instead builds its data in memory and writes
 * the two files that those commands read.
 */
#include "huxhost/host_commands.h"

#include <signal.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "huxhost/date_time_text.h"
#include "huxhost/gui_session.h"
#include "huxhost/host_control.h"
#include "huxhost/input_error.h"
#include "huxhost/network_file.h"
#include "huxhost/plugin_loader.h"
#include "huxhost/replay_file.h"
#include "huxhost/replay_follower.h"
#include "huxhost/replay_runner.h"
#include "huxhost/simulated_network.h"
#include "huxhost/stop_request.h"
#include "huxhost/text_file.h"

namespace {

constexpr const char* kProgram = "huxhost: ";

int Info(const CommandLine& line, std::ostream& out)
{
    LoadedPlugin plugin(line.pluginPath);
    int kind = 0;
    std::string name;
    std::string description;
    plugin.exports().GetExtDBInfo(kind, name, description);
    out << kind << '\n' << name << '\n' << description << '\n';
    return kExitDone;
}

void PrintFed(std::ostream& out, const ReplaySummary& summary, const std::string& pluginPath)
{
    out << kProgram << "fed " << summary.batches << " batches, " << summary.samples << " samples to " << pluginPath
        << '\n';
}

// A run cut short by a signal says so, and how far it got: of how many
// batches, unless it followed its replay (which has no end).
void PrintStopped(std::ostream& err, const ReplaySummary& summary, std::optional<size_t> batchCount)
{
    // sigabbrev_np gives the name without its prefix, "TERM" for SIGTERM, and null for a number it
    // does not know, which then prints as "SIG?".
    const char* name = sigabbrev_np(summary.stoppedBy);
    err << kProgram << "SIG" << (name ? name : "?") << ": stopped after " << summary.batches;
    if (batchCount) err << " of " << *batchCount;
    err << " batches\n";
}

// A run whose plug-in gave up accepted batches did not do what it was
// asked: the exit code says so.
int AfterPluginExit(std::ostream& err)
{
    const size_t abandoned = HostAbandonedBatches();
    if (abandoned == 0) return kExitDone;
    err << kProgram << "the plug-in gave up " << abandoned << " batches that it had accepted\n";
    return kExitAbandoned;
}

// Both files are read whole and checked before the plug-in is loaded, so that
// bad input never reaches it.
int Run(const CommandLine& line, std::ostream& out, std::ostream& err)
{
    const StationNetwork network = ReadNetworkFile(line.networkPath);
    // Followed, the replay is taken a whole line at a time from the start:
    // its last line may still be being written.
    ReplayFollower follower(line.replayPath, network);
    const std::vector<ReplayBatch> batches =
        line.follow ? follower.TakeChecked() : ReadReplayFile(line.replayPath, network);
    ReplayOptions options;
    // The callback holds references to follower and err, so both must live until RunReplay
    // returns. It uses the same follower that took the first batches; moreBatches stays unset when
    // the replay is not followed.
    if (line.follow) options.moreBatches = [&] { return follower.TakeAppended(err); };
    options.pluginPath = line.pluginPath;
    options.lingerSeconds = line.lingerSeconds;
    options.followClock = line.followClock;
    options.hourPauseSeconds = line.hourPauseSeconds;
    options.logToStderr = line.logToStderr;
    StopRequest stop;
    const ReplaySummary summary = RunReplay(network, batches, options, stop);
    // A stop by signal adds a line to err but does not change the exit code: the totals are still
    // printed, and only abandoned batches make the result differ from kExitDone.
    if (summary.stoppedBy != 0)
        PrintStopped(err, summary, line.follow ? std::nullopt : std::optional<size_t>(batches.size()));
    PrintFed(out, summary, line.pluginPath);
    return AfterPluginExit(err);
}

// Creates missing parent directories too. One that already exists is no error, so a command can be
// repeated with the same directory. The error_code form is used so that a failure becomes a
// FileError naming the path.
void MakeDirectory(const std::string& path)
{
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error) throw FileError(path, "cannot create the directory: " + error.message());
}

// As run, but the replay may be left out: the window then shows the network
// with nothing fed.
int Gui(const CommandLine& line, std::ostream& out, std::ostream& err)
{
    const StationNetwork network = ReadNetworkFile(line.networkPath);
    const std::vector<ReplayBatch> batches =
        line.replayPath.empty() ? std::vector<ReplayBatch>{} : ReadReplayFile(line.replayPath, network);
    // Done before the window opens, so that a directory that cannot be made ends the command at
    // once and not after the whole replay has been fed.
    if (!line.screenshotDir.empty()) MakeDirectory(line.screenshotDir);
    GuiOptions options;
    options.pluginPath = line.pluginPath;
    // Filled by position: the pause first, then the clock flag, in the order of FeedPace's
    // members.
    options.pace = {line.pauseSeconds, line.followClock};
    options.quitAfterSeconds = line.quitAfterSeconds;
    // With no --open the text is empty, neither line matches, and options.open stays without a
    // value.
    if (line.open == kOpenEditProperty) options.open = GuiDialog::editProperty;
    if (line.open == kOpenOutLocalData) options.open = GuiDialog::outLocalData;
    options.screenshotDir = line.screenshotDir;
    options.logToStderr = line.logToStderr;
    PrintFed(out, RunGui(network, batches, options), line.pluginPath);
    return AfterPluginExit(err);
}

int Simulate(const CommandLine& line, std::ostream& out)
{
    SimulationOptions options;
    options.start = line.start ? *line.start : DefaultSimulationStart();
    options.days = line.days;
    options.steps = line.steps;
    options.stationsPerType = line.stationsPerType;
    // Runs before the output directory is made, so an exception here leaves nothing on disk.
    const Simulation simulation = SimulateNetwork(options);

    MakeDirectory(line.outDir);
    const std::string networkPath = (std::filesystem::path(line.outDir) / "network.txt").string();
    const std::string replayPath = (std::filesystem::path(line.outDir) / "replay.txt").string();
    WriteTextFile(networkPath, FormatNetwork(simulation.network));
    const StationNetwork& network = simulation.network;
    // The number of decimals is looked up per sensor in the simulated network, which the callback
    // holds by reference while the text is being formatted.
    WriteTextFile(replayPath, FormatReplay(simulation.batches, [&network](int32_t sensorId) {
                      return SimulatedValueDecimals(network, sensorId);
                  }));
    out << kProgram << "wrote " << networkPath << " (" << network.rtus().size() << " RTUs, " << network.sensors().size()
        << " sensors) and " << replayPath << " (" << simulation.batches.size() << " batches, "
        << SampleTotal(simulation.batches) << " samples)\n";
    return kExitDone;
}

int Dispatch(const CommandLine& line, std::ostream& out, std::ostream& err)
{
    switch (line.command) {
    case Command::help:
        out << kUsageText;
        return kExitDone;
    case Command::version:
        out << kVersionText;
        return kExitDone;
    case Command::info:
        return Info(line, out);
    case Command::run:
        return Run(line, out, err);
    case Command::gui:
        return Gui(line, out, err);
    case Command::simulate:
        return Simulate(line, out);
    }
    // The switch returns for every Command and has no default, so this is reached only by a value
    // outside the enum.
    return kExitUsage;
}

}  // namespace

// Only these two kinds of error become exit codes here; an exception of another type passes on to
// the caller.
int RunCommand(const CommandLine& line, std::ostream& out, std::ostream& err)
{
    try {
        return Dispatch(line, out, err);
    } catch (const InputError& error) {
        err << kProgram << error.what() << '\n';
        return kExitBadFile;
    } catch (const PluginLoadError& error) {
        err << kProgram << error.what() << '\n';
        return kExitPluginLoad;
    }
}
