/*
 * Builds the three kinds of check result and turns a result into its output line. Each maker moves
 * its strings into a CheckResult, and just a failure carries a fix. CheckLine picks the mark by
 * outcome, joins the parts and passes the whole through OneLine, so a break in a name, a cause or
 * a fix cannot split the line.
 */
#include "check/check_result.h"

#include <utility>

namespace {

constexpr const char* kHoldsMark = "ok    ";
constexpr const char* kFailsMark = "FAIL  ";
constexpr const char* kNotCheckedMark = "skip  ";
constexpr const char* kFixLead = "; fix: ";

// A driver's message may run over several lines (psqlODBC ends the
// server's with a line feed and a tab): each check stays one line.
std::string OneLine(const std::string& text)
{
    std::string line;
    bool blank = false;
    for (const char c : text) {
        const bool breaks = c == '\n' || c == '\r' || c == '\t';
        // One blank stands for a whole run of breaks, and none for a run at the start: "a\n\tb"
        // becomes "a b".
        if (breaks && !blank && !line.empty()) line += ' ';
        if (!breaks) line += c;
        blank = breaks;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

}  // namespace

CheckResult Holds(std::string name, std::string text)
{
    return {CheckResult::Outcome::holds, std::move(name), std::move(text), {}};
}

CheckResult Fails(std::string name, std::string cause, std::string fix)
{
    return {CheckResult::Outcome::fails, std::move(name), std::move(cause), std::move(fix)};
}

CheckResult NotChecked(std::string name, std::string why)
{
    return {CheckResult::Outcome::notChecked, std::move(name), std::move(why), {}};
}

std::string CheckLine(const CheckResult& result)
{
    switch (result.outcome) {
    case CheckResult::Outcome::holds:
        return OneLine(kHoldsMark + result.name + ": " + result.text);
    case CheckResult::Outcome::fails:
        return OneLine(kFailsMark + result.name + ": " + result.text + kFixLead + result.fix);
    // Leaves the switch for the skip line below, so every path returns a string.
    case CheckResult::Outcome::notChecked:
        break;
    }
    return OneLine(kNotCheckedMark + result.name + ": " + result.text);
}
