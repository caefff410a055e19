// The file that unixODBC's driver manager loads for a Driver value of the
// driver list. A value with a slash is the file itself. A bare file name
// ("psqlodbcw.so") is looked for first in the driver manager's own folder
// for drivers, as it looks there before anything else, then in the folders
// of LTDL_LIBRARY_PATH; otherwise the name goes to the dynamic loader as it
// stands (LD_LIBRARY_PATH, the ld.so cache, the system's folders).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The folders that a bare file name is looked for in, in that order.
std::vector<std::filesystem::path> DriverFolders();

// The path that the driver manager opens, or the bare name when only the
// dynamic loader's search can find it.
std::string DriverLibraryFile(const std::string& library);
