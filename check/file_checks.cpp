/*
 * Tells whether the host database and the station cache folder can be used from the working
 * directory, without making or changing either. Both checks take the same path: if the entry is
 * missing, its parent must allow it to be made; if it is there, it must be of the right kind and
 * then writable. The tests use the relative names, as the absolute path serves the messages alone.
 * Since access() answers for the user who runs the check, run it as the host's user.
 */
#include "check/file_checks.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

#include "core/plugin_state.h"
#include "mapping/mapping_store.h"

namespace {

constexpr const char* kRunFolderFix = "run the host in a folder that its user can write";

// The entry need not exist: the path is built from the working directory and tidied as text. If
// that fails, the name is returned as given, so a message always has something to show.
std::string Absolute(const std::string& name)
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(name, error);
    return error ? name : path.lexically_normal().string();
}

// Empty when files can be made in the working directory.
std::string WhyFolderNotWritable()
{
    // Making an entry in a folder takes both write and search permission, hence the two flags.
    return access(".", W_OK | X_OK) == 0 ? std::string() : std::strerror(errno);
}

}  // namespace

CheckResult CheckHostDatabaseFile()
{
    const std::string path = Absolute(kHostDatabaseFile);
    struct stat info {};
    if (stat(kHostDatabaseFile, &info) != 0) {
        if (const std::string why = WhyFolderNotWritable(); !why.empty())
            return Fails(kHostDatabaseFile, path + " cannot be made (" + why + ")", kRunFolderFix);
        return Holds(kHostDatabaseFile, path + " is made at the first run");
    }
    // Comes before the permission test, which a writable folder of this name would pass.
    if (!S_ISREG(info.st_mode))
        return Fails(kHostDatabaseFile, path + " is not a file", "move it away; the host makes the database");
    if (access(kHostDatabaseFile, W_OK) != 0)
        return Fails(kHostDatabaseFile, path + " cannot be written (" + std::strerror(errno) + ")",
                     "let the user that runs the host write it");
    // SQLite keeps the journal of every write beside the file.
    if (const std::string why = WhyFolderNotWritable(); !why.empty())
        return Fails(kHostDatabaseFile, "its folder cannot be written (" + why + "), so no write reaches it",
                     kRunFolderFix);
    return Holds(kHostDatabaseFile, path + " can be written");
}

CheckResult CheckLocalDataFolder()
{
    const std::string path = Absolute(kLocalDataFolder);
    struct stat info {};
    if (stat(kLocalDataFolder, &info) != 0) {
        if (const std::string why = WhyFolderNotWritable(); !why.empty())
            return Fails(kLocalDataFolder, path + " cannot be made (" + why + "): no reading would be cached",
                         kRunFolderFix);
        return Holds(kLocalDataFolder, path + " is made when the plug-in is loaded");
    }
    // A plain file of this name would block the making of the folder, so it is told apart from a
    // lack of permission.
    if (!S_ISDIR(info.st_mode))
        return Fails(kLocalDataFolder, path + " is not a folder: no reading would be cached",
                     "move it away; the plug-in makes the folder");
    if (access(kLocalDataFolder, W_OK | X_OK) != 0)
        return Fails(kLocalDataFolder,
                     path + " cannot be written (" + std::strerror(errno) + "): no reading would be cached",
                     "let the user that runs the host write it (chmod 700)");
    return Holds(kLocalDataFolder, path + " can be written");
}
