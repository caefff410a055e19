#include "bench/realtime/station_connection.h"

#include "core/settings.h"
#include "localcache/local_data_source.h"
#include "localcache/save_his_data.h"

namespace rtbench {
namespace {

constexpr const char* kDsnAttribute = "DSN";

}  // namespace

std::string StationConnectionString(const CSaveHisData& station)
{
    const std::string driver = AccessDriverName();
    std::string text = LocalFileConnectionString(driver, station.DatabaseFilePath());
    for (const auto& [key, value] :
         LocalDataSourceAttributes(station.DataSourceName(), driver, station.DatabaseFilePath())) {
        if (key != kDsnAttribute && text.find(key + "=") == std::string::npos) text += key + "=" + value + ";";
    }
    return text;
}

}  // namespace rtbench
