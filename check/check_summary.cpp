/*
 * Turns the list of results into the closing sentence and into the yes or no behind the exit code.
 */
#include "check/check_summary.h"

#include <algorithm>

namespace {

constexpr const char* kAllHoldLead = "all ";
constexpr const char* kChecksHold = " checks hold";
constexpr const char* kChecksFail = " checks fail";
constexpr const char* kChecksSkipped = " checks skipped, none fails";
constexpr const char* kSkipped = " skipped";

size_t CountOf(const std::vector<CheckResult>& results, CheckResult::Outcome outcome)
{
    return static_cast<size_t>(std::count_if(
        results.begin(), results.end(), [outcome](const CheckResult& result) { return result.outcome == outcome; }));
}

}  // namespace

// Failures take precedence over skips: of 10 results, 2 failing and 3 skipped give "2 of 10 checks
// fail, 3 skipped", while 3 skipped alone give "3 of 10 checks skipped, none fails".
std::string SummaryText(const std::vector<CheckResult>& results)
{
    const std::string total = std::to_string(results.size());
    const size_t failing = CountOf(results, CheckResult::Outcome::fails);
    const size_t skipped = CountOf(results, CheckResult::Outcome::notChecked);
    // An empty list ends here too, as "all 0 checks hold".
    if (failing == 0 && skipped == 0) return kAllHoldLead + total + kChecksHold;
    if (failing == 0) return std::to_string(skipped) + " of " + total + kChecksSkipped;
    std::string text = std::to_string(failing) + " of " + total + kChecksFail;
    if (skipped > 0) text += ", " + std::to_string(skipped) + kSkipped;
    return text;
}

// True for an empty list, in step with SummaryText; one skipped result is enough for false.
bool AllHold(const std::vector<CheckResult>& results)
{
    return std::all_of(results.begin(), results.end(), [](const CheckResult& result) { return result.Held(); });
}
