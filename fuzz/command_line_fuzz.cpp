// The host program's command line: the arguments are the input split at
// each NUL byte. A command line parses or is refused with a one-line usage
// error; nothing else may leave the parser.
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "huxhost/command_line.h"

namespace {

std::vector<std::string> Arguments(std::string_view text)
{
    std::vector<std::string> arguments;
    if (text.empty()) return arguments;
    size_t start = 0;
    for (size_t end = text.find('\0'); end != std::string_view::npos; end = text.find('\0', start)) {
        arguments.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    arguments.emplace_back(text.substr(start));
    return arguments;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const CommandLine line = ParseCommandLine(Arguments(huxfuzz::AsText(data, size)));
        if (line.start) huxfuzz::Check(line.start->IsValid(), "a start that parses is a valid time");
    } catch (const UsageError& error) {
        huxfuzz::CheckOneLine(error.what());
    }
    return 0;
}
