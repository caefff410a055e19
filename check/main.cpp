// sl323check: run in the host's working directory, it tells, one line per
// check, whether the plug-in will find its settings, reach its database and
// keep its files there, and for what fails the cause and the fix. See the
// README ("Checking a deployment").
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "base/version.h"
#include "check/check_run.h"

namespace {

constexpr int kExitUsage = 3;

const char* const kUsage =
    "Usage: sl323check [--network FILE]\n"
    "  Run in the folder that the host runs in. Checks SL323.ini, the ODBC lists, the data source\n"
    "  and its driver, the login, the tables that TYPE needs under PRENAME with the types of their\n"
    "  columns, the stations of ST_STBPRP_B, the width of STCD, HUXCOMM.MDB, SLData and what is\n"
    "  owed: one line each, with the cause and the fix of what fails\n"
    "  (README: Checking a deployment). --network FILE adds the RTU ids of a huxhost network file\n"
    "  to the station codes looked for. Exit code 0 when every check holds, 1 otherwise.\n"
    "  sl323check --version\n";
constexpr const char* kVersionLead = "sl323check ";

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    CheckOptions options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--help" || arguments[i] == "-h") {
            std::cout << kUsage;
            return kAllHold;
        }
        if (arguments[i] == "--version") {
            std::cout << kVersionLead << kHuxVersion << '\n';
            return kAllHold;
        }
        if (arguments[i] == "--network" && i + 1 < arguments.size()) {
            options.networkPath = arguments[++i];
            continue;
        }
        std::cerr << "sl323check: unknown argument " << arguments[i] << "\n" << kUsage;
        return kExitUsage;
    }
    try {
        return RunChecks(options, std::cout);
    } catch (const std::exception& error) {
        std::cerr << "sl323check: " << error.what() << '\n';
        return kSomeFail;
    }
}
