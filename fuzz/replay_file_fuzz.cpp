// Replay files against a small network (RTUs 1 to 9, sensor k of RTU k):
// the reader takes a text or refuses it with one line naming file and line,
// and what it takes is written so that reading it again gives the same
// batches.
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "huxhost/input_error.h"
#include "huxhost/replay_file.h"

namespace {

constexpr int32_t kStations = 9;
constexpr int32_t kRiverType = 5;
constexpr int32_t kLevelType = 201;

const StationNetwork& Network()
{
    static const StationNetwork network = [] {
        StationNetwork built;
        for (int32_t id = 1; id <= kStations; ++id) {
            built.AddRtu({id, kRiverType, "rtu"});
            built.AddSensor({id, id, kLevelType, ""});
        }
        return built;
    }();
    return network;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(huxfuzz::AsText(data, size));
    std::vector<ReplayBatch> batches;
    try {
        batches = ParseReplay(text, "replay.txt", Network());
    } catch (const InputError& error) {
        huxfuzz::CheckOneLine(error.what());
        return 0;
    }
    const std::string written = FormatReplay(batches);
    try {
        huxfuzz::Check(SameContent(ParseReplay(written, "written.txt", Network()), batches),
                       "a written replay reads back the same", written);
    } catch (const InputError& error) {
        huxfuzz::Broken("a written replay reads back", error.what());
    }
    return 0;
}
