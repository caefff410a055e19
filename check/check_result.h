// One check of the deployment: whether it holds, what was found, and for
// one that fails the cause and the fix. Each is one line of the output.
#pragma once

#include <string>

struct CheckResult {
    enum class Outcome { holds, fails, notChecked };
    Outcome outcome = Outcome::fails;
    std::string name;
    // What holds, the cause of a failure, or why it was not checked.
    std::string text;
    std::string fix;

    bool Held() const { return outcome == Outcome::holds; }
};

CheckResult Holds(std::string name, std::string text);
CheckResult Fails(std::string name, std::string cause, std::string fix);
// Depends on a check that failed, so it tells nothing yet: counted apart
// from the failures, and the run does not hold while one is skipped.
CheckResult NotChecked(std::string name, std::string why);

// "ok    <name>: <text>", "FAIL  <name>: <cause>; fix: <fix>" or
// "skip  <name>: <why>"
std::string CheckLine(const CheckResult& result);
