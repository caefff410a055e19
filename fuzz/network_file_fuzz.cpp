// Network files as a person may write them: the reader takes a text or
// refuses it with one line naming file and line, and what it takes is
// written so that reading it again gives the same stations.
#include <string>

#include "fuzz/fuzz_check.h"
#include "huxhost/input_error.h"
#include "huxhost/network_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(huxfuzz::AsText(data, size));
    StationNetwork network;
    try {
        network = ParseNetwork(text, "network.txt");
    } catch (const InputError& error) {
        huxfuzz::CheckOneLine(error.what());
        return 0;
    }
    const std::string written = FormatNetwork(network);
    try {
        const StationNetwork again = ParseNetwork(written, "written.txt");
        huxfuzz::Check(again.SameStations(network), "a written network reads back the same", written);
    } catch (const InputError& error) {
        huxfuzz::Broken("a written network reads back", error.what());
    }
    return 0;
}
