// The benchmark's folder: a fresh temporary folder with the ODBC driver list
// and the data source list of the whole process, and one subfolder per run
// that becomes the host's work directory.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace rtbench {

using Attributes = std::vector<std::pair<std::string, std::string>>;

class BenchFolder {
public:
    // Makes the folder under `parent` and points unixODBC at its ini files.
    // Must run before the process's first ODBC call: the driver manager
    // keeps the folder it found first.
    BenchFolder(const std::string& parent, bool keep);
    ~BenchFolder();
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    bool ok() const { return !m_path.empty(); }
    const std::string& path() const { return m_path; }

    // A new subfolder, made the current directory and the plug-in's working
    // directory, with the host reset and logging into it.
    std::string EnterRun(const std::string& name);

    // Writes a data source into odbc.ini through the installer, which also
    // drops unixODBC's cached values of that section.
    void WriteDataSource(const std::string& name, const std::string& driver, const Attributes& attributes) const;

private:
    std::string m_path;
    bool m_keep;
};

}  // namespace rtbench
