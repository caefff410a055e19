/*
 * Works out which file the driver manager would open for a Driver value. DriverFolders lists the
 * folders to search, beginning at the libodbc loaded into this process, and DriverLibraryFile
 * takes the first folder that holds a readable file of that name. A value with a slash, or one
 * found nowhere, is returned unchanged.
 */
#include "check/driver_library.h"

#include <link.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

namespace {

constexpr const char* kLoaderPathVariable = "LTDL_LIBRARY_PATH";
// Debian and Ubuntu keep the drivers in odbc/ beside libodbc; a driver
// manager built as released looks in the folder of libodbc itself.
constexpr const char* kDriverSubfolder = "odbc";
constexpr const char* kDriverManagerName = "libodbc.so";

// The driver manager's library among those loaded into this process.
int FindDriverManager(dl_phdr_info* info, size_t, void* found)
{
    // Returning 0 lets dl_iterate_phdr go on to the next library; 1 ends the walk.
    if (!info->dlpi_name) return 0;
    const std::filesystem::path library(info->dlpi_name);
    // The prefix accepts "libodbc.so.2" but not "libodbcinst.so.2".
    if (!library.filename().string().starts_with(kDriverManagerName)) return 0;
    *static_cast<std::filesystem::path*>(found) = library;
    return 1;
}

std::filesystem::path DriverManagerFolder()
{
    std::filesystem::path library;
    dl_iterate_phdr(FindDriverManager, &library);
    if (library.empty()) return {};
    std::error_code error;
    // Follows symbolic links to the folder of the real file; if that fails, the path as loaded is
    // used.
    const std::filesystem::path real = std::filesystem::canonical(library, error);
    return (error ? library : real).parent_path();
}

}  // namespace

std::vector<std::filesystem::path> DriverFolders()
{
    std::vector<std::filesystem::path> folders;
    if (const std::filesystem::path manager = DriverManagerFolder(); !manager.empty()) {
        folders.push_back(manager / kDriverSubfolder);
        folders.push_back(manager);
    }
    if (const char* path = std::getenv(kLoaderPathVariable)) {
        std::istringstream list(path);
        for (std::string folder; std::getline(list, folder, ':');) {
            // An empty part, as in "a::b", would turn the candidate into a path relative to the
            // working directory.
            if (!folder.empty()) folders.emplace_back(folder);
        }
    }
    return folders;
}

std::string DriverLibraryFile(const std::string& library)
{
    if (library.find('/') != std::string::npos) return library;
    for (const std::filesystem::path& folder : DriverFolders()) {
        const std::filesystem::path candidate = folder / library;
        if (access(candidate.c_str(), R_OK) == 0) return candidate.string();
    }
    return library;
}
