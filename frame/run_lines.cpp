#include "frame/run_lines.h"

#include "base/version.h"
#include "core/catch_up_setting.h"
#include "core/plugin_state.h"
#include "core/sql_text.h"
#include "host/huxbase.h"
#include "sl323/ext_db_diagnosis.h"

std::string RunStartLine(const SettingsValues& settings, bool catchUp, const std::string& folder)
{
    // A connection string's PWD is left out, as in every line that names
    // the data source.
    return FormatSql(kRunStartLog, kPluginName, kHuxVersion, GetHostNameAndVersion().c_str(),
                     DataSourceLabel(settings.sourceName).c_str(), settings.preName.c_str(), settings.type,
                     settings.user.c_str(), catchUp ? 1 : 0, folder.c_str());
}

void LogRunStart()
{
    WriteErrorInfo(RunStartLine(CurrentSettings(), CatchUpEnabled(), WorkingDirectory()));
}

void LogRunStop()
{
    WriteErrorInfo(FormatSql(kRunStopLog, kPluginName, kHuxVersion));
}
