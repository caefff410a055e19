/*
 * Keeps the catch-up option in one process-wide atomic, so threads can ask for it without a lock;
 * text without a leading number counts as 0, hence off.
 */
#include "core/catch_up_setting.h"

#include <atomic>

#include "core/decimal_text.h"
#include "core/profile_file.h"

namespace {
constexpr size_t kReadBufferSize = 100;
std::atomic<bool> g_catchUpEnabled{false};
}  // namespace

void ReadCatchUpSetting(const std::string& file)
{
    const std::string text =
        ReadProfileString(file, kCatchUpSection, kCatchUpEnableKey, kCatchUpEnableDefault, kReadBufferSize);
    g_catchUpEnabled = DecimalTextValue(text) != 0;
}

bool CatchUpEnabled()
{
    return g_catchUpEnabled;
}

void ResetCatchUpSetting()
{
    g_catchUpEnabled = false;
}
