// What the system odbc.ini holds, as far as the station data sources need
// to know. The installer parses the whole file for every key it reads and
// rewrites it for every key it writes; with one section per station, a
// registration that went through it at every connect cost in proportion to
// the network. So the file is read whole once, and again only when someone
// else has changed it (its inode, size or time differ from what our last
// read or write left); a new section is appended to the file as it stands.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/mutex.h"
#include "base/thread_annotations.h"
#include "core/profile_file.h"

using DataSourceAttribute = std::pair<std::string, std::string>;

// unixODBC's system odbc.ini ($ODBCSYSINI or its built-in folder); empty
// when it cannot say.
std::string SystemOdbcIniPath();

class RegisteredDataSources {
public:
    enum class Entry { missing, differs, same };

    // How the file's section of the data source compares with the driver
    // and the attributes (DSN aside; names without regard to case, values
    // exactly).
    Entry Compare(const std::string& dataSource, const std::string& driver,
                  const std::vector<DataSourceAttribute>& attributes);
    // Writes the data source's section: appended when the file lacks it,
    // in place of the one it holds otherwise (one read and one write of the
    // file, where the installer reads and rewrites it for every key). False
    // when the file could not be written.
    bool Write(Entry entry, const std::string& dataSource, const std::string& driver,
               const std::vector<DataSourceAttribute>& attributes);
    // After the file was written another way: it is read again at the next
    // question.
    void Forget();

private:
    struct FileVersion {
        unsigned long long device = 0;
        unsigned long long inode = 0;
        long long size = 0;
        long long modifiedNs = 0;
        bool operator==(const FileVersion&) const = default;
    };
    static std::optional<FileVersion> VersionOf(const std::string& path);
    void Refresh(const std::string& path) REQUIRES(m_lock);

    Mutex m_lock;
    std::string m_path GUARDED_BY(m_lock);
    // None: not read yet (or forgotten); the file missing reads as empty.
    std::optional<std::optional<FileVersion>> m_version GUARDED_BY(m_lock);
    ProfileSections m_sections GUARDED_BY(m_lock);
};

// The process's one view of the system odbc.ini.
RegisteredDataSources& TheRegisteredDataSources();
