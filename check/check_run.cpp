/*
 * Runs the deployment's checks in a fixed order and prints a head line, one line for each result
 * and a summary. RunChecks sets up the host, AllChecks collects the results, and only then are the
 * result lines written, so the head line stands alone until the last check is done. Later checks
 * build on earlier ones: the settings and the connection state are each read once and passed on.
 */
#include "check/check_run.h"

#include <filesystem>
#include <vector>

#include "base/mutex.h"
#include "base/version.h"
#include "check/check_summary.h"
#include "check/database_checks.h"
#include "check/file_checks.h"
#include "check/odbc_checks.h"
#include "check/owed_checks.h"
#include "check/settings_checks.h"
#include "check/station_codes.h"
#include "core/plugin_state.h"
#include "core/settings.h"
#include "huxhost/host_control.h"
#include "sl323/ext_db.h"

namespace {

constexpr const char* kProgram = "sl323check: ";
constexpr const char* kHeadLead = "sl323check ";
// The plug-in and the host are built and shipped with the check, of one version.
constexpr const char* kHeadMiddle = " (HUXEXTDB_SL323 and huxhost of that version): the deployment in ";
// The plug-in's own log lines (a connect that fails, hints) are what the
// check says in its lines already: the deployment's log stays untouched.
constexpr const char* kNoLog = "/dev/null";

// The lock is held only for the look at the pointer, so the answer is a snapshot and the
// connection itself is not handed out.
bool Connected()
{
    LockGuard lock(ExtDBLock());
    return ExtDBConnection() != nullptr;
}

// Takes the second list by value so that its strings can be moved; the order is kept.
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
    // Read after the login check and before CloseExtDB, so that the three checks below go by the
    // same answer.
    const bool connected = Connected();
    Append(results, CheckTables(settings, connected));
    const StationCodes codes = CodesWrittenUnder(options.networkPath);
    results.push_back(CheckStationTable(settings, connected, codes.codes, codes.source));
    results.push_back(CheckCodeWidth(settings, connected, codes.codes));
    results.push_back(CheckHostDatabaseFile());
    results.push_back(CheckLocalDataFolder());
    results.push_back(CheckOwedRecord());
    CloseExtDB();
    return results;
}

std::string HeadLine()
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    // With the error code a failed look-up does not throw; the folder is then shown as ".".
    return kHeadLead + std::string(kHuxVersion) + kHeadMiddle + (error ? std::string(".") : folder.string());
}

}  // namespace

int RunChecks(const CheckOptions& options, std::ostream& out)
{
    HostSettings host;
    host.logFile = kNoLog;
    HostConfigure(host);
    out << HeadLine() << '\n';
    const std::vector<CheckResult> results = AllChecks(options);
    for (const CheckResult& result : results) out << CheckLine(result) << '\n';
    out << kProgram << SummaryText(results) << '\n';
    // A skipped check also gives kSomeFail, even when none fails.
    return AllHold(results) ? kAllHold : kSomeFail;
}
