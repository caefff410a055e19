// The station codes that the plug-in writes under, as far as the check can
// know them: the mapped codes of HUXTOSLID, and with a station network the
// key of each of its exported RTUs (its mapped code, or its id).
#pragma once

#include <set>
#include <string>

struct StationCodes {
    std::set<std::string> codes;
    // Where they come from, in words ("HUXTOSLID and network.txt").
    std::string source;
};

// Reads HUXTOSLID only from a host database that exists (the check makes
// no files). Raises an InputError for a network file that does not read.
StationCodes CodesWrittenUnder(const std::string& networkPath);
