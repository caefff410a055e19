/*
 * Reads the settings into the plug-in, then judges them three ways: whether the file could be
 * read, whether its values make sense, and who else can read a password in it. One review of the
 * file and one copy of the values serve all the checks, so their results agree with each other.
 * Without a file that reads, only the file check fails; the other two report that they were not
 * checked, since defaults say nothing about a file.
 */
#include "check/settings_checks.h"

#include "core/settings.h"
#include "core/settings_review.h"
#include "core/sql_text.h"

namespace {

constexpr const char* kFileCheck = "SL323.ini";
constexpr const char* kValuesCheck = "settings values";
constexpr const char* kPasswordCheck = "password";
constexpr int kHighestDatabaseType = 2;
constexpr const char* kModeForm = "%04o";

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

std::string ValuesText(const SettingsValues& values)
{
    // The password shows only as "empty" or "set", so its text stays out of the check's result.
    return "SOURCENAME=" + Quoted(values.sourceName) + ", PRENAME=" + Quoted(values.preName) +
           ", USER=" + Quoted(values.user) + ", PASSWORD " + (values.password.empty() ? "empty" : "set") +
           ", TYPE=" + std::to_string(values.type);
}

CheckResult FileCheck(const SettingsFileReview& review, const SettingsValues& values)
{
    switch (review.state) {
    case SettingsFileReview::State::read:
        return Holds(kFileCheck, "read from " + review.path + ": " + ValuesText(values));
    case SettingsFileReview::State::unreadable:
        return Fails(kFileCheck, review.path + " cannot be read (" + review.reason + "), so the defaults are used",
                     "let the user that runs the host read it (and only that user: chmod 600)");
    // Leaves the switch for the return below, so the function ends in a result whatever the state
    // holds.
    case SettingsFileReview::State::missing:
        break;
    }
    return Fails(kFileCheck,
                 "no SL323.ini in " + review.folder + ", so the defaults are used (" + DefaultSettingsText() + ")",
                 "write SL323.ini in the folder that the host runs in (README: Settings)");
}

CheckResult ValuesCheck(const SettingsFileReview& review, const SettingsValues& values)
{
    if (review.state != SettingsFileReview::State::read) return NotChecked(kValuesCheck, "no settings file read");
    if (!review.remarks.empty()) {
        // The remark ends with what to do, which goes into the fix.
        const std::string remark = RemarkText(review.remarks.front());
        // Cuts at the last "; ", so an earlier one stays in the cause; a remark without any is
        // kept whole. Only the first remark is spelled out: three remarks give its text and " (and
        // 2 more)".
        std::string cause = remark.substr(0, remark.rfind("; "));
        if (review.remarks.size() > 1) cause += " (and " + std::to_string(review.remarks.size() - 1) + " more)";
        return Fails(kValuesCheck, cause, "write comments on lines of their own, starting with ';'");
    }
    if (values.type < 0 || values.type > kHighestDatabaseType)
        return Fails(kValuesCheck, "TYPE=" + std::to_string(values.type) + " is no database type",
                     "set [DATABASE] TYPE to 0 (the ministry layout), 1 (FLAG and ST_V_R) or 2 (hourly rainfall)");
    return Holds(kValuesCheck,
                 "no value carries a comment, and TYPE=" + std::to_string(values.type) + " is a database type");
}

std::string ModeText(unsigned mode)
{
    // Octal with at least four digits, the notation of chmod: owner read and write shows as 0600.
    return FormatSql(kModeForm, mode);
}

CheckResult PasswordCheck(const SettingsFileReview& review)
{
    if (review.state != SettingsFileReview::State::read) return NotChecked(kPasswordCheck, "no settings file read");
    if (!review.holdsPassword) return Holds(kPasswordCheck, "SL323.ini holds none");
    if (review.ReadableByOthers())
        return Fails(kPasswordCheck,
                     "SL323.ini holds a password that other users can read (mode " + ModeText(review.mode) + ")",
                     "chmod 600 " + review.path);
    return Holds(kPasswordCheck, "only the owner of SL323.ini can read it (mode " + ModeText(review.mode) + ")");
}

}  // namespace

std::vector<CheckResult> CheckSettingsFile()
{
    ResetSettings();
    ReadSettings();
    // Review and values are taken after the read, so they show what it left in the settings.
    const SettingsFileReview review = ReviewSettingsFile();
    const SettingsValues values = CurrentSettings();
    return {FileCheck(review, values), ValuesCheck(review, values), PasswordCheck(review)};
}
