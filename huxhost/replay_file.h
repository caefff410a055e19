// The replay file: one sample per line, in feeding order.
//
//   <YYYY-MM-DD> <HH:MM:SS> <rtu> <sensor> <value> <state> <flag> <kind>
//
// '#' starts a comment; blank lines are ignored. Consecutive sample lines
// with the same time, RTU and kind form one batch (comment and blank lines
// between them do not end it). Every sensor must be a sensor of that RTU in
// the station network.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "huxhost/replay_batch.h"
#include "huxhost/station_network.h"

// Parses the text of a replay file against the network; `file` names it in
// error messages. Raises an InputError "<file>:<line>: <what>" on the first
// bad line.
std::vector<ReplayBatch> ParseReplay(const std::string& text, const std::string& file, const StationNetwork& network);
std::vector<ReplayBatch> ReadReplayFile(const std::string& path, const StationNetwork& network);

class InputError;
// Lines of a replay file that follow its first `linesBefore` lines, parsed
// as ParseReplay does (their numbers counted on from there), except that a
// bad line is handed to `badLine` and left out instead of ending the parse.
std::vector<ReplayBatch> ParseReplayLines(const std::string& text, const std::string& file,
                                          const StationNetwork& network, int linesBefore,
                                          const std::function<void(const InputError&)>& badLine);

// Decimal places of a sensor's values in the written file; without it,
// values are written in their shortest exact form.
using ValueDecimals = std::function<int(int32_t sensorId)>;

// The batches as a replay file that ParseReplay reads back to the same
// batches (provided that no two consecutive batches share time, RTU and
// kind).
std::string FormatReplay(const std::vector<ReplayBatch>& batches, const ValueDecimals& decimals = {});
