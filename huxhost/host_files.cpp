/*
 * Makes sure that the log and the host database can be made and written before a session starts.
 * The log is simply opened for appending and closed again. For the database, file rights are
 * checked first, because they give a plainer reason than a failed connection, and then a statement
 * handle is taken to prove that the ODBC driver can open it.
 */
#include "huxhost/host_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "host/huxbase.h"
#include "huxhost/host_control.h"
#include "huxhost/input_error.h"
#include "odbc/configuration.h"
#include "odbc/statement.h"

namespace {

constexpr const char* kLogNotMade = "cannot create the host log: ";
constexpr const char* kDatabaseNotMade = "cannot create the host database: ";
constexpr const char* kDatabaseNotWritten = "cannot write the host database: ";
constexpr const char* kDatabaseNotOpened = "cannot open the host database with the ODBC driver ";
constexpr const char* kDriverNotListed = "cannot open the host database: the ODBC driver ";
constexpr const char* kNotInDriverList = " is not in ";
constexpr mode_t kLogMode = 0644;

// Why the file cannot be written: its own rights when it exists, those of
// the folder that would hold it otherwise (SQLite keeps its journal there
// too). Empty when nothing stands in the way.
std::string WhyNotWritable(const std::string& file)
{
    if (access(file.c_str(), F_OK) == 0 && access(file.c_str(), W_OK) != 0) return std::strerror(errno);
    // Checked for an existing file too. Looking at "." is right because the caller passes a bare
    // file name in the current directory.
    if (access(".", W_OK | X_OK) != 0) return std::strerror(errno);
    return {};
}

void MakeLog(const std::string& path)
{
    // Without O_TRUNC an earlier log keeps its lines. The mode counts only when the file is
    // created, and the umask still narrows it.
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, kLogMode);
    if (descriptor < 0) throw FileError(path, kLogNotMade + std::string(std::strerror(errno)));
    close(descriptor);
}

void MakeHostDatabase()
{
    const std::string path = kHostDatabaseFileName;
    // Noted before LockHSTMT, which may create the file; it only chooses between "create" and
    // "write" in the message.
    const bool existed = access(path.c_str(), F_OK) == 0;
    if (const std::string why = WhyNotWritable(path); !why.empty())
        throw FileError(path, (existed ? kDatabaseNotWritten : kDatabaseNotMade) + why);
    // Adopt pairs the handle with UnLockHSTMT, so it is given back on leaving the function.
    const odbc::Statement statement = odbc::Statement::Adopt(LockHSTMT(), &UnLockHSTMT);
    if (statement) return;
    const std::string driver = HostCurrentSettings().hostDatabaseDriver;
    // A library found for the driver means it is listed and the opening itself failed. Otherwise
    // the message names the driver list that was searched.
    if (!odbc::DriverLibrary(driver).empty()) throw FileError(path, kDatabaseNotOpened + driver);
    throw FileError(path, kDriverNotListed + driver + kNotInDriverList + odbc::CurrentConfigurationFiles().drivers);
}

}  // namespace

void MakeHostFiles()
{
    MakeLog(HostCurrentSettings().logFile);
    MakeHostDatabase();
}
