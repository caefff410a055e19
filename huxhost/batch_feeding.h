// What every way of feeding a plug-in shares: the host set up with its log,
// the station network defined in it, and one batch handed over.
#pragma once

#include "huxhost/plugin_loader.h"
#include "huxhost/replay_batch.h"
#include "huxhost/station_network.h"

inline constexpr const char* kHostLogFile = "huxhost.log";

// The host log in the current directory, copied to standard error on
// request; its first line says how many open files the host now allows
// (raised to the hard limit, open_file_limit.h).
void ConfigureHostLog(bool logToStderr);
void DefineNetwork(const StationNetwork& network);
// SaveRTDB with the batch, then its samples stored in their sensors' history.
void FeedBatch(const PluginExports& plugin, const ReplayBatch& batch);
