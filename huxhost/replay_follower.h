// A replay file followed as it grows (huxhost run --follow): what a feed of
// real samples appends to it is fed as it comes, so that huxhost runs as a
// service until it is stopped.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "huxhost/replay_batch.h"
#include "huxhost/station_network.h"

class ReplayFollower {
public:
    ReplayFollower(std::string path, const StationNetwork& network);

    // The batches of the whole lines that the file holds beyond what the
    // calls before took; a last line without its line end is left for a
    // later call, as it may still be being written. Consecutive lines of
    // one time, RTU and kind that come in one call are one batch. A bad
    // line raises an InputError, as a run's replay does.
    std::vector<ReplayBatch> TakeChecked();
    // The same, but a bad line is named on `err` and left out: a service
    // does not end for one line. A file that has become shorter (rotated,
    // or written anew) is read again from its start, and `err` says so.
    std::vector<ReplayBatch> TakeAppended(std::ostream& err);

private:
    struct WholeLines {
        std::string text;
        int linesBefore = 0;  // of the file, before the text
    };
    WholeLines TakeWholeLines(std::ostream* err);

    const std::string m_path;
    const StationNetwork& m_network;
    std::uintmax_t m_taken = 0;  // bytes
    int m_linesTaken = 0;
};
