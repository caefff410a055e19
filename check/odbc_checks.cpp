/*
 * Checks the ODBC set-up in two steps that do not connect to the database. CheckOdbcLists looks at
 * the environment and the access rights of the lists, and stops at the first thing that fails.
 * CheckDataSource follows the source name to its entry, from there to the driver's library file,
 * and loads that file as a trial before it looks at the protocol key. Each failure carries its
 * cause and a fix that names the file to change.
 */
#include "check/odbc_checks.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "check/driver_library.h"
#include "odbc/configuration.h"
#include "sl323/ext_db_diagnosis.h"
#include "sl323/ext_db_rollback_level.h"

namespace {

constexpr const char* kListsCheck = "ODBC lists";
constexpr const char* kDataSourceCheck = "data source";

// Why the installer could not add a data source to the list; empty when it
// can (an existing list is rewritten whole, a missing one made).
std::string WhyNotWritable(const std::string& list)
{
    // A list that exists needs only its own write permission; the folder matters only for one that
    // is still to be made.
    if (access(list.c_str(), F_OK) == 0) return access(list.c_str(), W_OK) == 0 ? "" : std::strerror(errno);
    // Making a file in a folder takes both write and search permission on the folder.
    return access(std::filesystem::path(list).parent_path().c_str(), W_OK | X_OK) == 0 ? "" : std::strerror(errno);
}

// Holds a library open for its own lifetime, so that a trial load is undone on every way out of
// the function that makes it.
class LoadedLibrary {
public:
    // RTLD_NOW resolves the functions at once, so a missing symbol fails here and not at a later
    // call; RTLD_LOCAL keeps the driver's symbols from serving libraries loaded afterwards.
    explicit LoadedLibrary(const std::string& path) : m_handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
    {
        // The text is copied at once, because a later call of the dl functions may overwrite or
        // clear it.
        if (!m_handle) m_error = dlerror();
    }
    ~LoadedLibrary()
    {
        if (m_handle) dlclose(m_handle);
    }
    // A copy would hold the same handle and close it a second time.
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    bool loaded() const { return m_handle != nullptr; }
    const std::string& error() const { return m_error; }

private:
    void* m_handle;
    std::string m_error;
};

// Where the driver manager looks for a library named without a folder.
std::string BareNameNote(const std::string& library)
{
    // With a slash the name is a path and no folders are searched, so there is nothing to add to
    // the fix.
    if (library.find('/') != std::string::npos) return {};
    std::string folders;
    for (const std::filesystem::path& folder : DriverFolders())
        folders += (folders.empty() ? "" : ", ") + folder.string();
    return ": a file name without a folder is looked for in " + folders +
           " and then by the dynamic loader (LD_LIBRARY_PATH, ldconfig); name the library by its full path";
}

}  // namespace

CheckResult CheckOdbcLists()
{
    const odbc::ConfigurationFiles files = odbc::CurrentConfigurationFiles();
    // What counts is that the variable is set, not where it points: set to the machine's own
    // folder it passes, which is the way to keep those lists on purpose.
    if (!files.systemFolderFromEnvironment)
        return Fails(kListsCheck,
                     "ODBCSYSINI is not set, so every station's data source is added to " + files.systemDataSources +
                         ", the list of the whole machine",
                     "export ODBCSYSINI and ODBCINI for a folder of the deployment's own, with odbcinst.ini in it "
                     "(README: ODBC configuration); ODBCSYSINI=" +
                         files.systemFolder + " keeps the machine's lists on purpose");
    if (access(files.drivers.c_str(), R_OK) != 0)
        return Fails(kListsCheck, "there is no driver list " + files.drivers + " (" + std::strerror(errno) + ")",
                     "copy an odbcinst.ini into " + files.systemFolder + " (scripts/odbc_work_dir writes one)");
    if (const std::string why = WhyNotWritable(files.systemDataSources); !why.empty())
        return Fails(kListsCheck,
                     "the station data sources cannot be added to " + files.systemDataSources + " (" + why + ")",
                     "let the user that runs the host write it");
    std::string text = "drivers from " + files.drivers + "; station data sources are added to " +
                       files.systemDataSources + "; user data sources from " + files.userDataSources;
    if (!files.userDataSourcesFromEnvironment) text += " (ODBCINI is not set)";
    return Holds(kListsCheck, text);
}

CheckResult CheckDataSource(const SettingsValues& settings)
{
    const std::string label = DataSourceLabel(settings.sourceName);
    // An equals sign marks a connection string, which has no entry in the lists to look up, so the
    // check holds without trying a driver.
    if (settings.sourceName.find('=') != std::string::npos)
        return Holds(kDataSourceCheck, label + " is a connection string: the login shows whether its driver loads");
    const odbc::DataSourceEntry entry = odbc::FindDataSource(settings.sourceName);
    const std::string library = entry.scope == odbc::DataSourceScope::none ? "" : odbc::DriverLibrary(entry.driver);
    // Empty in two cases, a name that no list has and an entry whose driver leads to no library;
    // the diagnosis words both.
    if (library.empty()) {
        const ExtFailureDiagnosis diagnosis = DiagnoseUnknownDataSource(settings);
        return Fails(kDataSourceCheck, diagnosis.what, diagnosis.fix);
    }
    const std::string file = DriverLibraryFile(library);
    const LoadedLibrary driver(file);
    // The line to correct depends on the entry: when its driver is the library itself, the line
    // stands in the data source's section, otherwise in the driver's section of the driver list.
    if (!driver.loaded()) {
        // A library named by the data source itself, or by its driver's entry.
        const std::string where = entry.driver == library
                                      ? "of data source [" + settings.sourceName + "] in " + entry.file
                                      : "of [" + entry.driver + "] in " + odbc::CurrentConfigurationFiles().drivers;
        return Fails(kDataSourceCheck, "the driver of data source " + label + " does not load (" + driver.error() + ")",
                     "correct the Driver line " + where + BareNameNote(library));
    }
    // Looked at only once the driver loads, so a driver that fails to load is told before a
    // protocol that does not suit.
    const std::string protocol = ProtocolOfSource(settings.sourceName);
    if (RefusedStatementEndsTransaction(protocol))
        return Fails(kDataSourceCheck,
                     "data source " + label + " asks for " + kProtocolKey + "=" + protocol +
                         ": a statement that the database refuses would end its whole transaction, so the plug-in "
                         "sends every statement on its own, without the transactions of its passes",
                     "set " + std::string(kProtocolKey) + "=7.4-2 in [" + settings.sourceName + "] of " + entry.file +
                         ", or remove the key (the statement alone is then rolled back)");
    // When the search led to another path than the configured one, both are shown, so the reader
    // sees which file was loaded.
    const std::string found = file == library ? library : library + ", found as " + file;
    return Holds(kDataSourceCheck,
                 label + " in " + entry.file + ", its driver \"" + entry.driver + "\" (" + found + ") loads");
}
