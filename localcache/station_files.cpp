#include "localcache/station_files.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

#include "localcache/local_database_file.h"
#include "localcache/save_his_data.h"

void CreateMissingLocalDBs(const std::vector<std::shared_ptr<CSaveHisData>>& stations,
                           const std::function<bool()>& givenUp)
{
    std::vector<CSaveHisData*> missing;
    for (const std::shared_ptr<CSaveHisData>& station : stations) {
        if (!station->LocalDBExists()) missing.push_back(station.get());
    }
    if (missing.empty()) return;
    std::vector<std::string> paths;
    paths.reserve(missing.size());
    for (const CSaveHisData* station : missing) paths.push_back(station->DatabaseFilePath());
    MakeLocalDatabaseFiles(paths, givenUp);
    std::atomic<size_t> next{0};
    const auto makeFiles = [&] {
        for (size_t i = next++; i < missing.size() && !(givenUp && givenUp()); i = next++) missing[i]->CreateLocalDB();
    };
    const size_t makers = std::min(kStationFileMakers, missing.size());
    std::vector<std::jthread> threads;
    threads.reserve(makers - 1);
    for (size_t i = 1; i < makers; ++i) threads.emplace_back(makeFiles);
    makeFiles();
}
