/*
 * Checks the mode of the station caches' folder and writes one log line when group or others have
 * any right on it; the mode itself is only read.
 */
#include "localcache/cache_folder_rights.h"

#include <sys/stat.h>

#include "core/plugin_state.h"
#include "core/sql_text.h"
#include "host/huxbase.h"

namespace {
constexpr mode_t kOthersBits = 077;
}  // namespace

std::optional<std::string> WideCacheFolderNotice(const std::string& folder)
{
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
    if ((info.st_mode & kOthersBits) == 0) return std::nullopt;
    // Masking with 07777 drops the file type bits: 040755 is shown as 0755.
    return FormatSql(kWideCacheFolderLog, folder.c_str(), static_cast<unsigned>(info.st_mode & 07777), folder.c_str());
}

void LogWideCacheFolder()
{
    if (auto notice = WideCacheFolderNotice(WorkingDirectory() + "/" + kLocalDataFolder)) WriteErrorInfo(*notice);
}
