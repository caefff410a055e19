/*
 * Builds a station's connection text from its database file, and derives the recording's name from
 * that same text.
 */
#include "bench/realtime/station_connection.h"

#include "bench/realtime/statement_recorder.h"
#include "core/settings.h"
#include "localcache/local_data_source.h"
#include "localcache/save_his_data.h"

namespace rtbench {

std::string StationConnectionString(const CSaveHisData& station)
{
    // Without the ::, this namespace's function would hide the global one.
    return ::StationConnectionString(AccessDriverName(), station.DatabaseFilePath());
}

std::string RecordedSourceOf(const CSaveHisData& station)
{
    return FileOfConnectionString(StationConnectionString(station));
}

}  // namespace rtbench
