// The command line of the host program:
//
//   huxhost --help
//   huxhost --version
//   huxhost info PLUGIN
//   huxhost run PLUGIN --network FILE --replay FILE [--linger SECONDS | --follow] [--follow-clock] [--log-stderr]
//   huxhost gui PLUGIN --network FILE [--replay FILE] [--pause SECONDS] [--follow-clock]
//               [--quit-after SECONDS] [--open edit-property|out-local-data] [--screenshots DIR] [--log-stderr]
//   huxhost simulate --out DIR [--start "YYYY-MM-DD HH:MM:SS"] [--days N | --steps S] [--stations-per-type K]
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/datetime.h"
#include "huxhost/one_line_error.h"

class UsageError : public OneLineError {
public:
    using OneLineError::OneLineError;
};

enum class Command { help, version, info, run, gui, simulate };

struct CommandLine {
    Command command = Command::help;
    std::string pluginPath;
    // run
    std::string networkPath;
    std::string replayPath;
    double lingerSeconds = 3.0;
    bool follow = false;
    bool followClock = false;
    double hourPauseSeconds = 0.0;
    bool logToStderr = false;
    // gui (with networkPath, replayPath, followClock and logToStderr; the
    // replay may be left out)
    double pauseSeconds = 0.1;
    std::optional<double> quitAfterSeconds;
    std::string open;  // empty, kOpenEditProperty or kOpenOutLocalData
    std::string screenshotDir;
    // simulate
    std::string outDir;
    std::optional<CDateTime> start;  // none: yesterday 00:00:00 by the host clock
    int days = 1;
    std::optional<int> steps;
    int stationsPerType = 2;
};

extern const char* const kUsageText;
// "huxhost <version>"
extern const char* const kVersionText;
inline constexpr const char* kOpenEditProperty = "edit-property";
inline constexpr const char* kOpenOutLocalData = "out-local-data";

// Raises a UsageError saying what is wrong with the arguments.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);
