/*
 * Reads the command-line options that the benchmarks share, with defaults that depend on which
 * test servers are configured. TakeBenchOption is called per argument and leaves the unknown ones
 * to its caller.
 */
#include "bench/realtime/bench_options.h"

#include <cstdlib>
#include <sstream>

#include "tests/support/files.h"

namespace rtbench {
namespace {

std::vector<Engine> ParseEngines(const std::string& list)
{
    std::vector<Engine> engines;
    // Searches for names anywhere in the text, so the order is fixed: "mariadb,sqlite" gives
    // sqlite, then mariadb. Unknown names are passed over, and a list without a known one gives no
    // engines.
    if (list.find("sqlite") != std::string::npos) engines.push_back(Engine::sqlite);
    if (list.find("postgresql") != std::string::npos) engines.push_back(Engine::postgresql);
    if (list.find("mariadb") != std::string::npos) engines.push_back(Engine::mariadb);
    return engines;
}

// SQLite, and each server whose test server is configured.
std::string ConfiguredEngines()
{
    std::string list = "sqlite";
    if (PostgresConfigured()) list += ",postgresql";
    if (MariadbConfigured()) list += ",mariadb";
    return list;
}

}  // namespace

BenchOptions::BenchOptions() : engines(ParseEngines(ConfiguredEngines())), folder(huxtest::TemporaryRoot()) {}

bool TakeBenchOption(int argc, char** argv, int& i, BenchOptions& options)
{
    const std::string arg = argv[i];
    // An option that needs a value but stands last falls through to false, like an unknown one.
    const bool hasValue = i + 1 < argc;
    if (arg == "--keep") {
        options.keep = true;
    } else if (arg == "--engines" && hasValue) {
        options.engines = ParseEngines(argv[++i]);
    } else if (arg == "--folder" && hasValue) {
        options.folder = argv[++i];
    } else {
        return false;
    }
    return true;
}

std::vector<int> ParseNumberList(const std::string& list)
{
    std::vector<int> numbers;
    std::istringstream items(list);
    // atoi turns an item that is no number into 0, so "10,x" gives 10 and 0; callers check the
    // range.
    for (std::string item; std::getline(items, item, ',');) numbers.push_back(std::atoi(item.c_str()));
    return numbers;
}

}  // namespace rtbench
