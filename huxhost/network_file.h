// The station network file: plain text that a person can write by hand.
//
//   RTU <id> <type> <name...>
//   SENSOR <id> <rtu-id> <data-type> [name...]
//
// '#' starts a comment that runs to the end of the line; blank lines are
// ignored; keywords are matched without regard to case; names are UTF-8 and
// run to the end of the line, blanks included. Sensors may come before or
// after their RTU.
#pragma once

#include <string>

#include "huxhost/station_network.h"

// Parses the text of a network file; `file` names it in error messages.
// Raises an InputError "<file>:<line>: <what>" on the first bad line.
StationNetwork ParseNetwork(const std::string& text, const std::string& file);
StationNetwork ReadNetworkFile(const std::string& path);

// The network as a file, each RTU followed by its sensors; ParseNetwork
// reads it back to the same RTUs and sensors (names hold no '#').
std::string FormatNetwork(const StationNetwork& network);
