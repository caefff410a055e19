// The options that every benchmark of the external database takes: its
// engines, the folder under which it works, and whether that folder is
// kept afterwards.
#pragma once

#include <string>
#include <vector>

#include "bench/realtime/external_database.h"

namespace rtbench {

struct BenchOptions {
    // SQLite, and PostgreSQL and MariaDB when their test servers are
    // configured; under the system's temporary folder.
    BenchOptions();

    std::vector<Engine> engines;
    std::string folder;
    bool keep = false;
};

// Takes argv[i], and its value with i moved on to it, when it is --keep,
// --engines sqlite,postgresql,mariadb (any of them) or --folder DIR; false for any other.
bool TakeBenchOption(int argc, char** argv, int& i, BenchOptions& options);

// The numbers of a comma-separated list such as "1000,5000".
std::vector<int> ParseNumberList(const std::string& list);

}  // namespace rtbench
