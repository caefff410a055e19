// The benchmark's folder: a fresh temporary folder with the ODBC driver list
// and the data source list of the whole process (tests/support/odbc_ini.h),
// and one subfolder per run that becomes the host's work directory.
#pragma once

#include <string>

namespace rtbench {

class BenchFolder {
public:
    // Makes the folder under `parent` and points unixODBC at its ini files.
    BenchFolder(const std::string& parent, bool keep);
    ~BenchFolder();
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    bool ok() const { return !m_path.empty(); }
    const std::string& path() const { return m_path; }

    // A new subfolder, made the current directory and the plug-in's working
    // directory, with the host reset and logging into it.
    std::string EnterRun(const std::string& name);

private:
    std::string m_path;
    bool m_keep;
};

}  // namespace rtbench
