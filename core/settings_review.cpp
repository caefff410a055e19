/*
 * Examines the settings file without changing it or the values in memory, and words what it finds
 * as log lines. ReviewSettingsFile first settles whether the file is there and can be read, and
 * only then goes through the values, key by key, for those that read differently from how they
 * look. SettingsFileNotices turns that result into texts, and the start-up call passes each of
 * them to WriteErrorInfo.
 */
#include "core/settings_review.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

#include "core/decimal_text.h"
#include "core/profile_file.h"
#include "core/sql_text.h"
#include "host/huxbase.h"

namespace {

constexpr const char* kMissingNotice = "SL323: no SL323.ini in %s; the defaults are used (%s)";
constexpr const char* kUnreadableNotice = "SL323: %s cannot be read (%s); the defaults are used (%s)";
constexpr const char* kRemarkNotice = "SL323: %s: %s";
constexpr const char* kTextRemark =
    "[%s] %s is \"%s\": a ';' inside a value belongs to it; write comments on lines of their own";
constexpr const char* kNumberRemark = "[%s] %s is \"%s\", which reads as %d; write comments on lines of their own";
constexpr const char* kReadableNotice =
    "SL323: %s holds a password that other users can read (mode %04o): chmod 600 %s";
constexpr const char* kDefaultsSection = "DATABASE";
// Values are read whole here, to show them as they stand.
constexpr size_t kWholeValue = 4096;

// Works on the text of the path, so the file need not exist and links are not resolved:
// "./SL323.ini" in /opt/app gives "/opt/app/SL323.ini". The error_code form keeps a failure from
// throwing; the path then stays as given.
std::string AbsolutePath(const std::string& file)
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(file, error);
    return error ? file : path.lexically_normal().string();
}

// An optional sign and digits, nothing else.
bool PlainNumber(const std::string& value)
{
    size_t i = (!value.empty() && (value[0] == '-' || value[0] == '+')) ? 1 : 0;
    // A sign alone, or an empty text, leaves no digit to check.
    if (i == value.size()) return false;
    for (; i < value.size(); ++i) {
        if (value[i] < '0' || value[i] > '9') return false;
    }
    return true;
}

std::optional<SettingsFileReview::Remark> RemarkOn(const SettingsFileKey& key, const std::string& value)
{
    // Secrets drop out before any remark is built, so a password does not get into a remark and
    // from there into the log.
    if (value.empty() || key.secret) return std::nullopt;
    if (key.numeric) {
        if (PlainNumber(value)) return std::nullopt;
        // ReadSettings converts numbers with the same function, so the remark names the number
        // that the text stands for there.
        return SettingsFileReview::Remark{key.section, key.key, value, DecimalTextValue(value)};
    }
    if (!LooksCommented(value)) return std::nullopt;
    return SettingsFileReview::Remark{key.section, key.key, value, std::nullopt};
}

void ReviewValues(const std::string& file, SettingsFileReview& review)
{
    for (const SettingsFileKey& key : SettingsFileKeys()) {
        // The empty default makes an absent key look like an empty one, so a default is not
        // remarked on as if the file held it.
        const std::string value = ReadProfileString(file, key.section, key.key, "", kWholeValue);
        if (key.secret && !value.empty()) review.holdsPassword = true;
        if (auto remark = RemarkOn(key, value)) review.remarks.push_back(std::move(*remark));
    }
}

}  // namespace

bool LooksCommented(const std::string& value)
{
    return value.starts_with(';') || value.find(" ;") != std::string::npos || value.find("\t;") != std::string::npos;
}

SettingsFileReview ReviewSettingsFile(const std::string& file)
{
    SettingsFileReview review;
    review.path = AbsolutePath(file);
    review.folder = std::filesystem::path(review.path).parent_path().string();
    struct stat info {};
    if (stat(file.c_str(), &info) != 0) {
        review.state = SettingsFileReview::State::missing;
        review.reason = std::strerror(errno);
        return review;
    }
    if (!S_ISREG(info.st_mode) || access(file.c_str(), R_OK) != 0) {
        review.state = SettingsFileReview::State::unreadable;
        // errno comes from access() only for a regular file; for a directory the || stopped before
        // that call.
        review.reason = S_ISREG(info.st_mode) ? std::strerror(errno) : "not a file";
        return review;
    }
    review.state = SettingsFileReview::State::read;
    // Drops the file type bits: 0100644 becomes 0644, whose group and other read bits make
    // ReadableByOthers true.
    review.mode = info.st_mode & 07777;
    ReviewValues(file, review);
    return review;
}

std::string DefaultSettingsText()
{
    std::string text;
    for (const SettingsFileKey& key : SettingsFileKeys()) {
        // With the present rows the result is "SOURCENAME=SL323, PRENAME=WDS, TYPE=1": USER and
        // PASSWORD have empty defaults, and the two SAVEDATA flags lie in other sections.
        if (std::string(key.section) != kDefaultsSection || *key.defaultValue == '\0') continue;
        text += (text.empty() ? "" : ", ") + std::string(key.key) + "=" + key.defaultValue;
    }
    return text;
}

std::string RemarkText(const SettingsFileReview::Remark& remark)
{
    // Tests whether a number is there, not its value: a reading of 0 still takes this branch.
    if (remark.readAs)
        return FormatSql(kNumberRemark, remark.section.c_str(), remark.key.c_str(), remark.value.c_str(),
                         *remark.readAs);
    return FormatSql(kTextRemark, remark.section.c_str(), remark.key.c_str(), remark.value.c_str());
}

std::vector<std::string> SettingsFileNotices(const SettingsFileReview& review)
{
    const std::string defaults = DefaultSettingsText();
    if (review.state == SettingsFileReview::State::missing)
        return {FormatSql(kMissingNotice, review.folder.c_str(), defaults.c_str())};
    if (review.state == SettingsFileReview::State::unreadable)
        return {FormatSql(kUnreadableNotice, review.path.c_str(), review.reason.c_str(), defaults.c_str())};
    std::vector<std::string> notices;
    for (const SettingsFileReview::Remark& remark : review.remarks)
        notices.push_back(FormatSql(kRemarkNotice, review.path.c_str(), RemarkText(remark).c_str()));
    if (review.holdsPassword && review.ReadableByOthers())
        notices.push_back(FormatSql(kReadableNotice, review.path.c_str(), review.mode, review.path.c_str()));
    return notices;
}

void LogSettingsFileNotices()
{
    for (const std::string& notice : SettingsFileNotices(ReviewSettingsFile())) WriteErrorInfo(notice);
}
