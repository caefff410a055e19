/*
 * Answers whether the system odbc.ini already holds a data source's section as wanted, and writes
 * that section, working from a copy of the file kept in memory. Compare and Write both take the
 * lock and call Refresh first, which parses the file again only when its path or version has
 * changed. After a successful write the copy and the version are updated together, so the next
 * Compare needs no new read.
 */
#include "localcache/registered_data_sources.h"

#include <cstdio>
#include <sys/stat.h>

// unixODBC's own answer to where the system odbc.ini lives.
extern "C" char* odbcinst_system_file_path(char* buffer);

namespace {

constexpr const char* kSystemOdbcIniName = "/odbc.ini";
constexpr const char* kDsnAttribute = "DSN";
constexpr const char* kDriverKey = "Driver";
// The installer makes a missing odbc.ini with these rights; it holds no
// password (the stations' is given at connect).
constexpr mode_t kOdbcIniMode = 0644;

}  // namespace

std::string SystemOdbcIniPath()
{
    std::string folder(FILENAME_MAX + 1, '\0');
    // The result is copied into a string before returning, because the pointer may lead into
    // `folder`, which ends with this function.
    const char* path = odbcinst_system_file_path(folder.data());
    return path == nullptr ? std::string() : std::string(path) + kSystemOdbcIniName;
}

RegisteredDataSources::Entry RegisteredDataSources::Compare(const std::string& dataSource, const std::string& driver,
                                                            const std::vector<DataSourceAttribute>& attributes)
{
    LockGuard guard(m_lock);
    Refresh(SystemOdbcIniPath());
    const auto section = m_sections.find(FoldedProfileName(dataSource));
    if (section == m_sections.end()) return Entry::missing;
    const auto holds = [&](const std::string& key, const std::string& value) {
        const auto found = section->second.find(FoldedProfileName(key));
        return found != section->second.end() && found->second == value;
    };
    if (!holds(kDriverKey, driver)) return Entry::differs;
    for (const auto& [key, value] : attributes) {
        // Only the wanted keys are looked up, so extra keys in the file do not count: a section
        // with Driver, Database and Trace is still `same` when just the first two are asked for
        // and match.
        if (key != kDsnAttribute && !holds(key, value)) return Entry::differs;
    }
    return Entry::same;
}

bool RegisteredDataSources::Write(Entry entry, const std::string& dataSource, const std::string& driver,
                                  const std::vector<DataSourceAttribute>& attributes)
{
    LockGuard guard(m_lock);
    const std::string path = SystemOdbcIniPath();
    if (path.empty()) return false;
    // The copy must be current before the write. The version taken afterwards covers the whole
    // file, so a change made by someone else and not yet read would otherwise go unnoticed.
    Refresh(path);
    std::vector<DataSourceAttribute> keys = {{kDriverKey, driver}};
    for (const auto& attribute : attributes) {
        if (attribute.first != kDsnAttribute) keys.push_back(attribute);
    }
    const bool written = entry == Entry::missing ? AppendProfileSection(path, dataSource, keys, kOdbcIniMode)
                                                 : ReplaceProfileSection(path, dataSource, keys);
    if (!written) {
        // A failed write may have changed part of the file, so the copy is no longer relied on and
        // the next call reads again.
        m_version.reset();
        return false;
    }
    ProfileKeys& section = m_sections[FoldedProfileName(dataSource)];
    section.clear();
    for (const auto& [key, value] : keys) section[FoldedProfileName(key)] = value;
    m_version = VersionOf(path);
    return true;
}

void RegisteredDataSources::Forget()
{
    LockGuard guard(m_lock);
    m_version.reset();
}

std::optional<RegisteredDataSources::FileVersion> RegisteredDataSources::VersionOf(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileVersion{static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino),
                       static_cast<long long>(info.st_size),
                       static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
}

void RegisteredDataSources::Refresh(const std::string& path)
{
    // Taken before the read: if the file changes in between, the stored version is the older one
    // and the next call reads again.
    const std::optional<FileVersion> version = VersionOf(path);
    // The outer optional says whether the file was looked at, the inner one whether it existed. A
    // file missing twice in a row compares equal and costs only the stat.
    if (path == m_path && m_version && *m_version == version) return;
    m_path = path;
    m_version = version;
    m_sections = version ? ReadProfileSections(path) : ProfileSections{};
}

RegisteredDataSources& TheRegisteredDataSources()
{
    static RegisteredDataSources registered;
    return registered;
}
