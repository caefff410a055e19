// What can be told about the settings file beyond its values: whether it
// was found and read, values that carry what looks like a comment (the
// reader keeps a ';' inside a value, as a password may hold one), and a
// password that other users can read. Start-up logs it; the check program
// shows it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/settings.h"

struct SettingsFileReview {
    enum class State { read, missing, unreadable };
    // A value that does not say what it seems to: a text holding a blank and
    // a ';' after it, or a number followed by other text.
    struct Remark {
        std::string section;
        std::string key;
        std::string value;
        std::optional<int> readAs;  // for a number: what it is read as
    };

    std::string path;    // absolute
    std::string folder;  // the folder of that path
    State state = State::missing;
    std::string reason;  // why it was not read
    unsigned mode = 0;   // permission bits of a file that was read
    bool holdsPassword = false;
    std::vector<Remark> remarks;

    bool ReadableByOthers() const { return (mode & 044) != 0; }
};

// A text value that holds what looks like a comment: one that starts with
// ';', or a blank and a ';' after it.
bool LooksCommented(const std::string& value);

SettingsFileReview ReviewSettingsFile(const std::string& file = kSettingsFile);

// The defaults that a missing file gives, as "SOURCENAME=SL323, ...".
std::string DefaultSettingsText();

// What a remark says: "[DATABASE] SOURCENAME is "SL323  ; ...": a ';' inside
// a value belongs to it; ..." (without the file).
std::string RemarkText(const SettingsFileReview::Remark& remark);

// One log line for each thing worth saying; none when the file was read and
// all is well.
std::vector<std::string> SettingsFileNotices(const SettingsFileReview& review);
// Logs them for the settings file in the current directory (start-up does,
// right after reading it).
void LogSettingsFileNotices();
