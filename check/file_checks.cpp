/*
 * Checks that the user running this can make or write the host's database file and the plug-in's
 * local data folder. Both checks take the same path: does the thing exist, is it of the right
 * kind, who owns it, can it be written; the first that fails gives the result. Nothing is made or
 * changed, and the fixes are only text. The names are resolved against the working directory, so
 * the answer holds for the folder in which the check is run.
 */
#include "check/file_checks.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sys/stat.h>

#include "check/file_owner.h"
#include "core/plugin_state.h"
#include "mapping/mapping_store.h"

namespace {

constexpr const char* kRunFolderFix = "run the host in a folder that its user can write";
constexpr const char* kNotCached = ": no reading would be cached";
constexpr const char* kWorkingFolder = ".";

// Tidies the path by its text alone, so "/srv/run/./x" becomes "/srv/run/x" and symbolic links
// stay. If no absolute path can be had, the name is returned as given.
std::string Absolute(const std::string& name)
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(name, error);
    return error ? name : path.lexically_normal().string();
}

// Empty when files can be made in the working directory.
std::string WhyFolderNotWritable()
{
    // Making an entry in a folder takes both write and search permission on it.
    return access(kWorkingFolder, W_OK | X_OK) == 0 ? std::string() : std::strerror(errno);
}

// A working directory of another owner can be given to this user as well.
std::string RunFolderFix()
{
    const std::string folder = Absolute(kWorkingFolder);
    const std::string owner = OtherOwnerOf(kWorkingFolder);
    // With no other owner there is nobody to take the folder over from, and the advice to run
    // elsewhere stands alone.
    if (owner.empty()) return kRunFolderFix;
    return std::string(kRunFolderFix) + " (" + folder + " belongs to " + owner + ": " + ChownFix(folder, false) + ")";
}

// A file or folder of another owner, whether or not this user may write it.
CheckResult OtherOwner(const char* check, const std::string& path, bool folder, const std::string& owner,
                       const std::string& consequence)
{
    // Fetched before access() is called: the cause below reads the errno that access() leaves, and
    // a call in between could overwrite it.
    const std::string user = CurrentUserName();
    const bool writable = access(path.c_str(), folder ? W_OK | X_OK : W_OK) == 0;
    const std::string cause = writable ? path + " belongs to " + owner + ", not to " + user +
                                             " who runs this: the files that the plug-in " + "makes for it would be " +
                                             user + "'s alone (mode 0600), out of its owner's reach"
                                       : path + " belongs to " + owner + " and cannot be written by " + user + " (" +
                                             std::strerror(errno) + ")" + consequence;
    // This fails even when the path is writable; the cause tells the two cases apart, and the
    // change of owner mends both.
    return Fails(check, cause, ChownFix(path, folder));
}

// Empty when the working directory lets the thing be made there.
std::optional<CheckResult> NotMakeable(const char* check, const std::string& path, const std::string& consequence)
{
    // Called after stat() has found nothing at the path. An empty result lets the caller word its
    // own success.
    if (const std::string why = WhyFolderNotWritable(); !why.empty())
        return Fails(check, path + " cannot be made (" + why + ")" + consequence, RunFolderFix());
    return std::nullopt;
}

}  // namespace

CheckResult CheckHostDatabaseFile()
{
    const std::string path = Absolute(kHostDatabaseFile);
    struct stat info {};
    if (stat(kHostDatabaseFile, &info) != 0) {
        if (std::optional<CheckResult> failed = NotMakeable(kHostDatabaseFile, path, "")) return *failed;
        return Holds(kHostDatabaseFile, path + " is made at the first run");
    }
    // The kind is tested before the owner, so that no change of owner is advised for something
    // that has to be moved away.
    if (!S_ISREG(info.st_mode))
        return Fails(kHostDatabaseFile, path + " is not a file", "move it away; the host makes the database");
    // Comes before the test for writing, because a file of another owner fails even if this user
    // may write it.
    if (const std::string owner = OtherOwnerOf(path); !owner.empty())
        return OtherOwner(kHostDatabaseFile, path, false, owner, "");
    // No other owner was found above, so a change of mode is advised here and not a change of
    // owner.
    if (access(kHostDatabaseFile, W_OK) != 0)
        return Fails(kHostDatabaseFile, path + " cannot be written (" + std::strerror(errno) + ")",
                     "let the user that runs the host write it: chmod 600 " + path);
    // SQLite keeps the journal of every write beside the file.
    if (const std::string why = WhyFolderNotWritable(); !why.empty())
        return Fails(kHostDatabaseFile, "its folder cannot be written (" + why + "), so no write reaches it",
                     RunFolderFix());
    return Holds(kHostDatabaseFile, path + " can be written");
}

// Runs the steps of CheckHostDatabaseFile for a folder, with the loss of cached readings added to
// the causes. The folder around it matters only while it does not exist yet.
CheckResult CheckLocalDataFolder()
{
    const std::string path = Absolute(kLocalDataFolder);
    struct stat info {};
    if (stat(kLocalDataFolder, &info) != 0) {
        if (std::optional<CheckResult> failed = NotMakeable(kLocalDataFolder, path, kNotCached)) return *failed;
        return Holds(kLocalDataFolder, path + " is made when the plug-in is loaded");
    }
    if (!S_ISDIR(info.st_mode))
        return Fails(kLocalDataFolder, path + " is not a folder" + kNotCached,
                     "move it away; the plug-in makes the folder");
    if (const std::string owner = OtherOwnerOf(path); !owner.empty())
        return OtherOwner(kLocalDataFolder, path, true, owner, kNotCached);
    // A folder needs search permission besides write permission before files can be made in it,
    // hence mode 700 in the fix where the database file gets 600.
    if (access(kLocalDataFolder, W_OK | X_OK) != 0)
        return Fails(kLocalDataFolder, path + " cannot be written (" + std::strerror(errno) + ")" + kNotCached,
                     "let the user that runs the host write it: chmod 700 " + path);
    return Holds(kLocalDataFolder, path + " can be written");
}
