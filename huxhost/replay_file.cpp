/*
 * Turns replay text into batches and batches back into text. Each way of reading ends in
 * ParseReplayLines, which lets a ReplayLineParser check one line at a time against the network,
 * then adds the sample to the last batch or opens a new one. FormatReplay writes the same eight
 * fields in the same order, so a change to the line form must be made on both sides.
 */
#include "huxhost/replay_file.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <sstream>

#include "huxhost/date_time_text.h"
#include "huxhost/input_error.h"
#include "huxhost/input_lines.h"
#include "huxhost/text_fields.h"
#include "huxhost/text_file.h"

namespace {

constexpr int kFieldCount = 8;
constexpr const char* kLineForm = "<YYYY-MM-DD> <HH:MM:SS> <rtu> <sensor> <value> <state> <flag> <kind>";

struct ReplayLine {
    CDateTime time;
    int32_t rtuId = 0;
    int32_t kind = 0;
    ReplaySample sample;
};

// Holds references to the file name and the network, so both must outlive the parser. Its one
// changing member is the current line number, which the error messages use.
class ReplayLineParser {
public:
    ReplayLineParser(const std::string& file, const StationNetwork& network) : m_file(file), m_network(network) {}

    ReplayLine Parse(const InputLine& line);

private:
    int32_t Integer(std::string_view field, const char* what) const;
    void CheckSensor(int32_t sensorId, int32_t rtuId) const;
    InputError Error(const std::string& what) const { return LineError(m_file, m_line, what); }

    const std::string& m_file;
    const StationNetwork& m_network;
    int m_line = 0;
};

ReplayLine ReplayLineParser::Parse(const InputLine& line)
{
    // Set before the first check, because Error takes the line number from here.
    m_line = line.number;
    FieldReader reader(line.text);
    // The count is settled before fields are taken, which is what allows the loop below to
    // dereference each Next without a test.
    if (const int count = reader.Remaining(); count != kFieldCount)
        throw Error("expected " + std::to_string(kFieldCount) + " fields, found " + std::to_string(count) + " (" +
                    kLineForm + ")");
    std::string_view f[kFieldCount];
    for (std::string_view& field : f) field = *reader.Next();

    ReplayLine parsed;
    // An empty string means that the date and time were read; otherwise it is the reason for the
    // error.
    if (const std::string why = ParseDateTimeFields(f[0], f[1], parsed.time); !why.empty()) throw Error(why);
    parsed.rtuId = Integer(f[2], "RTU id");
    if (!m_network.FindRtu(parsed.rtuId))
        throw Error("unknown RTU " + std::to_string(parsed.rtuId) + " (not in the network)");
    parsed.sample.sensorId = Integer(f[3], "sensor id");
    CheckSensor(parsed.sample.sensorId, parsed.rtuId);
    const std::optional<float> value = ParseFiniteFloat(f[4]);
    if (!value) throw Error("bad value " + Quoted(f[4]) + " (not a finite number)");
    parsed.sample.value = *value;
    parsed.sample.stateWord = Integer(f[5], "state word");
    parsed.sample.flagWord = Integer(f[6], "flag word");
    parsed.kind = Integer(f[7], "batch kind");
    parsed.sample.line = m_line;
    return parsed;
}

int32_t ReplayLineParser::Integer(std::string_view field, const char* what) const
{
    const std::optional<int32_t> value = ParseInt32(field);
    if (!value) throw Error(std::string("bad ") + what + " " + Quoted(field) + " (not an integer)");
    return *value;
}

// A known sensor is still refused under the wrong RTU: if sensor 12 belongs to RTU 3, a line that
// gives it with RTU 4 is an error.
void ReplayLineParser::CheckSensor(int32_t sensorId, int32_t rtuId) const
{
    const NetworkSensor* sensor = m_network.FindSensor(sensorId);
    if (!sensor) throw Error("unknown sensor " + std::to_string(sensorId) + " (not in the network)");
    if (sensor->rtuId != rtuId)
        throw Error("sensor " + std::to_string(sensorId) + " belongs to RTU " + std::to_string(sensor->rtuId) +
                    ", not to RTU " + std::to_string(rtuId));
}

bool SameBatch(const ReplayBatch& batch, const ReplayLine& line)
{
    return batch.rtuId == line.rtuId && batch.kind == line.kind && batch.time == line.time;
}

// Negative decimals select the shortest text that reads back to the same float, so 0.1f becomes
// 0.1. A fixed count rounds: 3.14159 with 2 decimals becomes 3.14 and no longer reads back
// exactly.
std::string ValueText(float value, int decimals)
{
    char text[64];
    if (decimals >= 0) {
        std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
        return text;
    }
    const auto result = std::to_chars(text, text + sizeof text, value);
    // to_chars writes no terminating null, so the end of the text comes from the returned pointer.
    return std::string(text, result.ptr);
}

}  // namespace

std::vector<ReplayBatch> ParseReplay(const std::string& text, const std::string& file, const StationNetwork& network)
{
    // Without a handler, the first bad line ends the parse with its InputError.
    return ParseReplayLines(text, file, network, 0, {});
}

std::vector<ReplayBatch> ParseReplayLines(const std::string& text, const std::string& file,
                                          const StationNetwork& network, int linesBefore,
                                          const std::function<void(const InputError&)>& badLine)
{
    ReplayLineParser parser(file, network);
    std::vector<ReplayBatch> batches;
    for (InputLine line : DataLines(text)) {
        line.number += linesBefore;
        std::optional<ReplayLine> parsed;
        try {
            parsed = parser.Parse(line);
        } catch (const InputError& error) {
            if (!badLine) throw;
            badLine(error);
            continue;
        }
        // Only the last batch is compared, so feeding order is kept: lines with keys A, B, A give
        // three batches, not two. A bad line that was left out does not split a batch.
        if (batches.empty() || !SameBatch(batches.back(), *parsed))
            batches.push_back({parsed->time, parsed->rtuId, parsed->kind, {}});
        batches.back().samples.push_back(parsed->sample);
    }
    return batches;
}

std::vector<ReplayBatch> ReadReplayFile(const std::string& path, const StationNetwork& network)
{
    return ParseReplay(ReadTextFile(path), path, network);
}

std::string FormatReplay(const std::vector<ReplayBatch>& batches, const ValueDecimals& decimals)
{
    std::ostringstream out;
    out << "# Replay of huxhost: one sample a line; consecutive lines of one time, RTU and kind are one batch.\n"
        << "# " << kLineForm << '\n';
    for (const ReplayBatch& batch : batches) {
        const std::string time = batch.time.Format(kDateTimeFormat);
        // A batch without samples writes nothing and is therefore absent when the text is read
        // back.
        for (const ReplaySample& sample : batch.samples) {
            out << time << ' ' << batch.rtuId << ' ' << sample.sensorId << ' '
                << ValueText(sample.value, decimals ? decimals(sample.sensorId) : -1) << ' ' << sample.stateWord << ' '
                << sample.flagWord << ' ' << batch.kind << '\n';
        }
    }
    return out.str();
}
