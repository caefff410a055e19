/*
 * Turns connect results and statement failures into log lines, using one shared record of the
 * current outage and of the hints already given. A failed connect opens or extends the outage and
 * a good one closes it, so the log shows the changes and not each attempt. Failures of both kinds
 * also go through a diagnosis, which may add a hint.
 */
#include "sl323/ext_db_reporting.h"

#include <set>
#include <utility>

#include "base/mutex.h"
#include "core/catch_up_setting.h"
#include "core/repeated_failures.h"
#include "core/sql_text.h"
#include "host/huxbase.h"
#include "sl323/ext_db_diagnosis.h"

namespace {

constexpr const char* kNoDiagnostics = "the driver gave no diagnostics";

class ExtDBReporting {
public:
    void Connected(const SettingsValues& settings)
    {
        LockGuard lock(m_mutex);
        // With no outage on record a good connect stays silent.
        if (m_failedConnects == 0) return;
        WriteErrorInfo(
            FormatSql(kExtDBReachedAgainLog, DataSourceLabel(settings.sourceName).c_str(), m_failedConnects));
        m_failedConnects = 0;
        m_failingSource.clear();
    }

    // A failure of other settings than the one on record starts anew.
    void ConnectFailed(const SettingsValues& settings, const odbc::Status& failure)
    {
        LockGuard lock(m_mutex);
        const std::string source = DataSourceLabel(settings.sourceName);
        // The first failure compares 0 here and is logged; the second and third of the same source
        // compare 1 and 2 and are only counted, so the next good connect reports 3.
        if (m_failedConnects++ == 0 || source != m_failingSource) {
            const std::string diagnostics = failure.records().empty() ? kNoDiagnostics : failure.DescribeRecords();
            const char* form = CatchUpEnabled() ? kExtDBUnreachableLog : kExtDBUnreachableNoCatchUpLog;
            WriteErrorInfo(FormatSql(form, source.c_str(), diagnostics.c_str()));
            m_failingSource = source;
        }
        // Outside the branch, so that a repeated failure with a new cause still gets its hint.
        HintOnce(DiagnoseConnectFailure(failure, settings));
    }

    void StatementFailed(const std::string& text, const odbc::Status& status)
    {
        LockGuard lock(m_mutex);
        HintOnce(DiagnoseStatementFailure(status, text, CurrentSettings()));
    }

    void ForgetHints()
    {
        LockGuard lock(m_mutex);
        // The outage on record stays, so the next good connect still reports it.
        m_hinted.clear();
    }

    void Reset()
    {
        LockGuard lock(m_mutex);
        m_hinted.clear();
        m_failedConnects = 0;
        m_failingSource.clear();
    }

private:
    void HintOnce(const ExtFailureDiagnosis& diagnosis) REQUIRES(m_mutex)
    {
        if (!diagnosis) return;
        // The insert reports false for a pair already in the set, which makes the check and the
        // record one step.
        if (!m_hinted.insert({diagnosis.cause, diagnosis.subject}).second) return;
        WriteErrorInfo(FormatSql(kHintLog, diagnosis.Text().c_str()));
    }

    Mutex m_mutex;
    // Connects failed since the last one that worked.
    int m_failedConnects GUARDED_BY(m_mutex) = 0;
    std::string m_failingSource GUARDED_BY(m_mutex);
    std::set<std::pair<ExtFailureCause, std::string>> m_hinted GUARDED_BY(m_mutex);
};

ExtDBReporting& Reporting()
{
    // Built on first use; the language makes this initialization thread-safe.
    static ExtDBReporting reporting;
    return reporting;
}

}  // namespace

void NoteExtDBConnect(const SettingsValues& settings, const StoreResult& connect)
{
    if (connect.answered())
        Reporting().Connected(settings);
    else
        Reporting().ConnectFailed(settings, connect.status());
}

void NoteFailedExtStatement(const std::string& text, const odbc::Status& status)
{
    Reporting().StatementFailed(text, status);
}

void ForgetExtDBHints()
{
    Reporting().ForgetHints();
    ExternalRepeatedFailures().SayCountsAndForget();
}

void ResetExtDBReporting()
{
    Reporting().Reset();
    ExternalRepeatedFailures().Reset();
}
