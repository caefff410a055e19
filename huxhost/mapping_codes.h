// The station codes that the plug-in's mapping table HUXTOSLID holds in the
// host database, for the host's window.
#pragma once

#include <map>
#include <string>

// RTU id to station code; empty when the table cannot be read.
std::map<int, std::string> ReadMappingCodes();
