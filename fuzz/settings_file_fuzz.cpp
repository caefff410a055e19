// The settings file as an editor or a bad disk may leave it: every key of
// the settings reads within the reader's buffer, and setting one key
// changes what that key reads and nothing else.
#include <unistd.h>

#include <array>
#include <fstream>
#include <string>

#include "core/decimal_text.h"
#include "core/profile_file.h"
#include "fuzz/fuzz_check.h"

namespace {

using huxfuzz::Check;

constexpr size_t kBufferSize = 100;

struct Key {
    const char* section;
    const char* key;
};

// The settings' keys, in other cases and with a blank, and one that the
// plug-in never reads.
constexpr std::array<Key, 9> kKeys = {{{"TESTDATA", "SAVEDATA"},
                                       {"ERRORDATA", "SAVEDATA"},
                                       {"DATABASE", "SOURCENAME"},
                                       {"DATABASE", "PRENAME"},
                                       {"DATABASE", "USER"},
                                       {"DATABASE", "PASSWORD"},
                                       {"database", "type"},
                                       {"A B", "C D"},
                                       {"SAVEDATA", "TESTDATA"}}};
constexpr const char* kDefault = "default";
constexpr const char* kWrittenValue = "written value";

const std::string& ScratchFile()
{
    static const std::string path = "/tmp/hux-fuzz-settings-" + std::to_string(::getpid()) + ".ini";
    return path;
}

std::string Read(const Key& key)
{
    return ReadProfileString(ScratchFile(), key.section, key.key, kDefault, kBufferSize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string content(huxfuzz::AsText(data, size));
    std::ofstream(ScratchFile(), std::ios::binary | std::ios::trunc) << content;

    std::array<std::string, kKeys.size()> before;
    for (size_t i = 0; i < kKeys.size(); ++i) {
        before[i] = Read(kKeys[i]);
        Check(before[i].size() < kBufferSize, "a value fits the reader's buffer", before[i]);
        DecimalTextValue(before[i]);
    }

    const size_t written = size % kKeys.size();
    Check(WriteProfileString(ScratchFile(), kKeys[written].section, kKeys[written].key, kWrittenValue),
          "the scratch file is written");
    for (size_t i = 0; i < kKeys.size(); ++i) {
        const std::string after = Read(kKeys[i]);
        if (i == written)
            Check(after == kWrittenValue, "a written key reads back", content);
        else
            Check(after == before[i], "writing one key leaves the others", content);
    }
    ::unlink(ScratchFile().c_str());
    return 0;
}
