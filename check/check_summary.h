// The last line of a run: how many checks fail and how many were skipped,
// counted apart, since a skipped check says nothing about the deployment
// until the one it depends on holds.
#pragma once

#include <string>
#include <vector>

#include "check/check_result.h"

// "all 17 checks hold", "2 of 17 checks fail, 9 skipped", "1 of 17 checks
// fail" or "2 of 17 checks skipped, none fails".
std::string SummaryText(const std::vector<CheckResult>& results);
bool AllHold(const std::vector<CheckResult>& results);
