/*
 * Turns the argument list into a checked CommandLine, or throws a UsageError that says what is
 * wrong. ParseCommandLine settles help and version first, then hands an ArgumentReader, already
 * past the command word, to that command's parser. The parser takes arguments from left to right,
 * converts values through helpers that throw on bad text, and leaves options that were not given
 * at the defaults set in CommandLine. Rules that tie options together are checked after the loop,
 * so options may come in any order.
 */
#include "huxhost/command_line.h"

#include <algorithm>

#include "huxhost/date_time_text.h"
#include "huxhost/simulated_network.h"
#include "huxhost/simulated_series.h"
#include "huxhost/text_fields.h"

// The defaults quoted here (linger 3, pause 0.1, 1 day, 2 stations) are typed by hand and repeat
// the initialisers in CommandLine, and the exit codes repeat ExitCode; a change there has to be
// made here too.
const char* const kUsageText =
    "Usage:\n"
    "  huxhost info PLUGIN\n"
    "      Loads the plug-in and prints the three values of GetExtDBInfo, one per line.\n"
    "  huxhost run PLUGIN --network FILE --replay FILE [--linger SECONDS | --follow] [--follow-clock]\n"
    "              [--hour-pause SECONDS] [--log-stderr]\n"
    "      Defines the station network in the host, starts the plug-in, feeds it every batch of\n"
    "      the replay file, waits SECONDS (default 3) for its worker, and stops it. SIGTERM or\n"
    "      SIGINT ends the feeding and the wait, and stops the plug-in in order.\n"
    "      --follow        after the replay, feeds the whole lines appended to it as they come,\n"
    "                      until SIGTERM or SIGINT (a bad line is named and left out)\n"
    "      --follow-clock  sets the host clock to each batch's time before feeding it\n"
    "      --hour-pause    with --follow-clock: waits SECONDS at the first batch from minute 10\n"
    "                      of each hour, so that the plug-in's hourly work sees that hour\n"
    "      --log-stderr    copies the host log (huxhost.log) to standard error\n"
    "  huxhost gui PLUGIN --network FILE [--replay FILE] [--pause SECONDS] [--follow-clock]\n"
    "              [--quit-after SECONDS] [--open edit-property|out-local-data] [--screenshots DIR]\n"
    "              [--log-stderr]\n"
    "      As run, with the host's window: the RTUs with what has been fed to each, the host log,\n"
    "      and a menu that opens the plug-in's dialogs. The replay is fed from a thread of its own,\n"
    "      --pause SECONDS (default 0.1) after each batch, while the window and its dialogs run.\n"
    "      --quit-after    ends the program after SECONDS, dialogs open or not\n"
    "      --open          opens that dialog of the plug-in as soon as the window is up\n"
    "      --screenshots   once the replay is fed (and the --open dialog is up), writes\n"
    "                      DIR/host_window.png and DIR/host_dialog.png, and ends the program\n"
    "  huxhost simulate --out DIR [--start \"YYYY-MM-DD HH:MM:SS\"] [--days N | --steps S]\n"
    "                   [--stations-per-type K]\n"
    "      Writes DIR/network.txt and DIR/replay.txt: K stations (default 2, at most 2500) of each\n"
    "      RTU type 2, 5, 6 and 7 and one of type 3, with five-minute samples for N days\n"
    "      (default 1), or S five-minute steps, from the start (default: yesterday 00:00:00).\n"
    "  huxhost --help\n"
    "  huxhost --version\n"
    "\n"
    "Exit codes: 0 done, 1 bad input or output file, 2 plug-in cannot be loaded, 3 bad command line,\n"
    "4 the plug-in gave up batches that it had accepted.\n";

// Joined from adjacent literals, so HUX_VERSION must be a macro that expands to a string literal.
const char* const kVersionText = "huxhost " HUX_VERSION "\n";

namespace {

// One day (24 * 3600). Seconds applies it to every option that it reads, not just --linger, and
// its error text spells the number out again.
constexpr double kMaxLingerSeconds = 86400.0;

// A cursor over the arguments that moves forward only. It keeps a reference to the caller's
// vector, and Take and Value return references into it, so the vector must outlive the reader and
// stay unchanged while an option name is in use.
class ArgumentReader {
public:
    ArgumentReader(const std::vector<std::string>& arguments, const std::string& command)
        : m_arguments(arguments), m_command(command)
    {}

    bool AtEnd() const { return m_next >= m_arguments.size(); }
    // Does not check for the end: callers ask AtEnd first, as Value does.
    const std::string& Take() { return m_arguments[m_next++]; }
    const std::string& Value(const std::string& option)
    {
        if (AtEnd()) throw UsageError("option " + option + " needs a value");
        return Take();
    }
    // Returns the error instead of throwing it, so that the throw stands in the caller, where it
    // visibly ends the branch.
    UsageError Unknown(const std::string& argument) const
    {
        return UsageError("unknown argument " + Quoted(argument) + " for " + m_command);
    }

private:
    const std::vector<std::string>& m_arguments;
    std::string m_command;
    // Starts at 1 because arguments[0] is the command itself.
    size_t m_next = 1;
};

// Both bounds are allowed values. Text that ParseInt32 rejects and a number outside the range get
// the same message, which names the range.
int IntegerInRange(const std::string& option, const std::string& text, int low, int high)
{
    const std::optional<int32_t> value = ParseInt32(text);
    if (!value || *value < low || *value > high)
        throw UsageError("bad " + option + " value " + Quoted(text) + " (an integer from " + std::to_string(low) +
                         " to " + std::to_string(high) + ")");
    return *value;
}

// The time may be left out: "2024-03-01" means 2024-03-01 00:00:00. A missing date or a third
// field gives the general format message, while a malformed or impossible field gives the reason
// from ParseDateTimeFields.
CDateTime StartTime(const std::string& text)
{
    FieldReader fields(text);
    const std::optional<std::string_view> date = fields.Next();
    const std::optional<std::string_view> time = fields.Next();
    CDateTime start;
    const std::string why = !date || fields.Remaining() > 0
                                ? std::string("expected \"YYYY-MM-DD HH:MM:SS\"")
                                : ParseDateTimeFields(*date, time.value_or("00:00:00"), start);
    if (!why.empty()) throw UsageError("bad --start value " + Quoted(text) + ": " + why);
    return start;
}

// Every simulated sample's time must be one that the replay file can write,
// or the file gets lines without a time that `run` refuses.
void CheckSimulatedSpan(const std::string& startText, const CDateTime& start, const CommandLine& line)
{
    // --steps takes precedence over days, which has a value even when --days was not given. The
    // count is a long long so that the multiplication by the step length below is done in that
    // type.
    const long long steps = line.steps ? *line.steps : static_cast<long long>(line.days) * kStepsPerDay;
    CDateTime::Fields last;
    // The first sample falls on the start itself, so the last is steps - 1 intervals later. With
    // five-minute steps from 9999-12-31 23:50:00, 2 steps end at 23:55:00 and pass; 3 steps reach
    // midnight of the year 10000, which has no calendar fields, and are refused.
    if (AddSeconds(start, (steps - 1) * kSimulatedStepSeconds).GetFields(last)) return;
    const std::string span = line.steps ? std::to_string(*line.steps) + " steps" : std::to_string(line.days) + " days";
    throw UsageError("bad --start value " + Quoted(startText) + ": " + span + " from it run past 9999-12-31 23:59:59");
}

std::string PluginArgument(ArgumentReader& reader, const std::string& command)
{
    if (reader.AtEnd()) throw UsageError(command + " needs the plug-in's path");
    const std::string& path = reader.Take();
    // An option in the path's place means that the path was forgotten. Without this check "run
    // --network net.txt" would take "--network" as the plug-in and then complain about net.txt.
    if (path.starts_with("--")) throw UsageError(command + " needs the plug-in's path before " + Quoted(path));
    return path;
}

CommandLine ParseInfo(ArgumentReader& reader)
{
    CommandLine line;
    line.command = Command::info;
    line.pluginPath = PluginArgument(reader, "info");
    if (!reader.AtEnd()) throw reader.Unknown(reader.Take());
    return line;
}

// Reads a duration for --linger, --hour-pause, --pause and --quit-after. Fractions are accepted,
// and so are both ends, 0 and 86400.
double Seconds(const std::string& option, const std::string& text)
{
    const std::optional<double> seconds = ParseNonNegativeDouble(text);
    if (!seconds || *seconds > kMaxLingerSeconds)
        throw UsageError("bad " + option + " value " + Quoted(text) + " (seconds, 0 to 86400)");
    return *seconds;
}

// Only the two known names get through, so the gui command can compare the stored text with the
// same constants and needs no error branch of its own.
std::string DialogName(const std::string& text)
{
    if (text == kOpenEditProperty || text == kOpenOutLocalData) return text;
    throw UsageError("bad --open value " + Quoted(text) + " (" + kOpenEditProperty + " or " + kOpenOutLocalData + ")");
}

// Options that gui shares with run.
bool ParseFeedOption(ArgumentReader& reader, const std::string& option, CommandLine& line)
{
    if (option == "--network") {
        line.networkPath = reader.Value(option);
    } else if (option == "--replay") {
        line.replayPath = reader.Value(option);
    } else if (option == "--follow-clock") {
        line.followClock = true;
    } else if (option == "--log-stderr") {
        line.logToStderr = true;
    } else {
        return false;
    }
    return true;
}

CommandLine ParseRun(ArgumentReader& reader)
{
    CommandLine line;
    line.command = Command::run;
    line.pluginPath = PluginArgument(reader, "run");
    // Needed because lingerSeconds starts at 3.0: its value cannot tell whether --linger was
    // given, not even when someone writes "--linger 3".
    bool lingerGiven = false;
    while (!reader.AtEnd()) {
        const std::string& option = reader.Take();
        if (ParseFeedOption(reader, option, line)) continue;
        if (option == "--linger") {
            line.lingerSeconds = Seconds(option, reader.Value(option));
            lingerGiven = true;
        } else if (option == "--follow") {
            line.follow = true;
        } else if (option == "--hour-pause") {
            line.hourPauseSeconds = Seconds(option, reader.Value(option));
        } else {
            throw reader.Unknown(option);
        }
    }
    if (line.networkPath.empty()) throw UsageError("run needs --network FILE");
    if (line.replayPath.empty()) throw UsageError("run needs --replay FILE");
    // Tests the value, not the option's presence, so "--hour-pause 0" is accepted without
    // --follow-clock: it asks for no pause.
    if (line.hourPauseSeconds > 0 && !line.followClock) throw UsageError("--hour-pause needs --follow-clock");
    if (line.follow && lingerGiven) throw UsageError("--follow runs until it is stopped: it takes no --linger");
    return line;
}

// Only the network is required here. An empty replayPath is a valid result and means a window with
// nothing fed.
CommandLine ParseGui(ArgumentReader& reader)
{
    CommandLine line;
    line.command = Command::gui;
    line.pluginPath = PluginArgument(reader, "gui");
    while (!reader.AtEnd()) {
        const std::string& option = reader.Take();
        if (ParseFeedOption(reader, option, line)) continue;
        if (option == "--pause") {
            line.pauseSeconds = Seconds(option, reader.Value(option));
        } else if (option == "--quit-after") {
            line.quitAfterSeconds = Seconds(option, reader.Value(option));
        } else if (option == "--open") {
            line.open = DialogName(reader.Value(option));
        } else if (option == "--screenshots") {
            line.screenshotDir = reader.Value(option);
        } else {
            throw reader.Unknown(option);
        }
    }
    if (line.networkPath.empty()) throw UsageError("gui needs --network FILE");
    return line;
}

CommandLine ParseSimulate(ArgumentReader& reader)
{
    CommandLine line;
    line.command = Command::simulate;
    // Kept beside the parsed time so that the span error can quote the start as the user typed it.
    std::string startText;
    // days is 1 from the outset, so a flag has to record that --days was given; steps is optional
    // and shows this by itself.
    bool daysGiven = false;
    while (!reader.AtEnd()) {
        const std::string& option = reader.Take();
        if (option == "--out") {
            line.outDir = reader.Value(option);
        } else if (option == "--start") {
            startText = reader.Value(option);
            line.start = StartTime(startText);
        } else if (option == "--days") {
            line.days = IntegerInRange(option, reader.Value(option), 1, kMaxSimulatedDays);
            daysGiven = true;
        } else if (option == "--steps") {
            line.steps = IntegerInRange(option, reader.Value(option), 1, kMaxSimulatedSteps);
        } else if (option == "--stations-per-type") {
            line.stationsPerType = IntegerInRange(option, reader.Value(option), 1, kMaxStationsPerType);
        } else {
            throw reader.Unknown(option);
        }
    }
    if (line.outDir.empty()) throw UsageError("simulate needs --out DIR");
    if (daysGiven && line.steps) throw UsageError("--days and --steps exclude each other");
    // Waits until the loop is over because --days or --steps may follow --start. When no start was
    // given, the default is chosen later, by the simulate command, and is not checked here.
    if (line.start) CheckSimulatedSpan(startText, *line.start, line);
    return line;
}

// Needs at least one argument, because it reads the front. The word "help" counts only as the
// command, but --help and -h count in any position, even where an option's value would stand.
bool AsksForHelp(const std::vector<std::string>& arguments)
{
    return arguments.front() == "help" || std::any_of(arguments.begin(), arguments.end(),
                                                      [](const std::string& a) { return a == "--help" || a == "-h"; });
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    if (arguments.empty()) throw UsageError("no command given");
    // Comes before any command is parsed, so "run --help" shows the usage instead of complaining
    // about a plug-in path. A default CommandLine already carries Command::help.
    if (AsksForHelp(arguments)) return CommandLine{};
    if (arguments.front() == "--version") {
        if (arguments.size() > 1) throw UsageError("--version takes no arguments");
        CommandLine line;
        line.command = Command::version;
        return line;
    }
    const std::string& command = arguments.front();
    ArgumentReader reader(arguments, command);
    if (command == "info") return ParseInfo(reader);
    if (command == "run") return ParseRun(reader);
    if (command == "gui") return ParseGui(reader);
    if (command == "simulate") return ParseSimulate(reader);
    throw UsageError("unknown command " + Quoted(command));
}
