// huxhost: the host program that loads an external-database plug-in and
// feeds it sample batches. See examples/README.md for the commands and the
// file formats.
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "huxhost/command_line.h"
#include "huxhost/host_commands.h"
#include "huxhost/sqlite_page_cache.h"

int main(int argc, char** argv)
{
    if (const std::optional<std::string> kept = SizeSqlitePageCache()) std::cerr << *kept << '\n';
    try {
        const CommandLine line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
        return RunCommand(line, std::cout, std::cerr);
    } catch (const UsageError& error) {
        std::cerr << "huxhost: " << error.what() << " (huxhost --help shows the usage)\n";
        return kExitUsage;
    } catch (const std::exception& error) {
        std::cerr << "huxhost: " << error.what() << '\n';
        return kExitBadFile;
    }
}
