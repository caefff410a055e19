// The files of many new stations made at once: each is on the disk before
// it takes its name, through one flush of the disk for all of them, so that
// the first pass over a new network of thousands of stations does not wait
// for a flush per station. What the batch could not make, and the data
// sources of all, are then made station by station on several threads.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class CSaveHisData;

inline constexpr size_t kStationFileMakers = 8;

// CreateLocalDB for every station whose file is missing, on up to
// kStationFileMakers threads; returns once all are made (or have failed,
// which CreateLocalDB reports), or once `givenUp` gives true (a stop past
// its bound): the files not begun are made when their stations are next
// written.
void CreateMissingLocalDBs(const std::vector<std::shared_ptr<CSaveHisData>>& stations,
                           const std::function<bool()>& givenUp = {});
