#include "check/check_run.h"

#include <vector>

#include "base/mutex.h"
#include "check/database_checks.h"
#include "check/file_checks.h"
#include "check/odbc_checks.h"
#include "check/settings_checks.h"
#include "check/station_codes.h"
#include "core/plugin_state.h"
#include "core/settings.h"
#include "huxhost/host_control.h"
#include "sl323/ext_db.h"

namespace {

constexpr const char* kProgram = "sl323check: ";
// The plug-in's own log lines (a connect that fails, hints) are what the
// check says in its lines already: the deployment's log stays untouched.
constexpr const char* kNoLog = "/dev/null";

bool Connected()
{
    LockGuard lock(ExtDBLock());
    return ExtDBConnection() != nullptr;
}

void Append(std::vector<CheckResult>& results, std::vector<CheckResult> more)
{
    for (CheckResult& result : more) results.push_back(std::move(result));
}

std::vector<CheckResult> AllChecks(const CheckOptions& options)
{
    std::vector<CheckResult> results = CheckSettingsFile();
    const SettingsValues settings = CurrentSettings();
    results.push_back(CheckOdbcLists());
    results.push_back(CheckDataSource(settings));
    results.push_back(CheckLogin(settings));
    const bool connected = Connected();
    Append(results, CheckTables(settings, connected));
    const StationCodes codes = CodesWrittenUnder(options.networkPath);
    results.push_back(CheckStationTable(settings, connected, codes.codes, codes.source));
    results.push_back(CheckCodeWidth(settings, connected, codes.codes));
    results.push_back(CheckHostDatabaseFile());
    results.push_back(CheckLocalDataFolder());
    CloseExtDB();
    return results;
}

}  // namespace

int RunChecks(const CheckOptions& options, std::ostream& out)
{
    HostSettings host;
    host.logFile = kNoLog;
    HostConfigure(host);
    const std::vector<CheckResult> results = AllChecks(options);
    size_t failing = 0;
    for (const CheckResult& result : results) {
        out << CheckLine(result) << '\n';
        if (!result.Held()) ++failing;
    }
    if (failing == 0)
        out << kProgram << "all " << results.size() << " checks hold\n";
    else
        out << kProgram << failing << " of " << results.size() << " checks do not hold\n";
    return failing == 0 ? kAllHold : kSomeFail;
}
