/*
 * Maps each data type to the writer that sends it to the external database and to the cache column
 * that keeps it locally. RouteOf picks the row for a type, and CacheColumnOf then settles the
 * column for the kind of station.
 */
#include "core/data_type_routes.h"

#include <cstring>

bool CacheColumn::operator==(const CacheColumn& other) const
{
    // The names are C strings, so their characters are compared and not their addresses; none may
    // be null.
    return std::strcmp(table, other.table) == 0 && std::strcmp(column, other.column) == 0;
}

const std::vector<DataTypeRoute>& DataTypeRoutes()
{
    // Built once, at the first call, and shared by reference afterwards.
    static const std::vector<DataTypeRoute> routes = {
        {kDataFactV, ExternalWriter::factV, {table::kFactV, "FACTV"}, true},
        {kDataRainfall, ExternalWriter::rainfall, {table::kRainfall, "DRP"}},
        {kDataWaterLevel, ExternalWriter::waterLevel, {table::kRiver, "Z"}},
        {kDataPumpUpstream, ExternalWriter::pumpLevel, {table::kPump, "PPUPZ"}},
        {kDataPumpDownstream, ExternalWriter::pumpLevel, {table::kPump, "PPDWZ"}},
        // Sluice levels are cached like the pumping-station levels, so that a
        // level lost in an outage of the external database can be re-exported.
        {kDataSluiceUpstream, ExternalWriter::sluiceLevel, {table::kSluice, "UPZ"}},
        {kDataSluiceDownstream, ExternalWriter::sluiceLevel, {table::kSluice, "DWZ"}},
    };
    return routes;
}

std::optional<DataTypeRoute> RouteOf(int dataType, DatabaseType databaseType)
{
    for (const DataTypeRoute& route : DataTypeRoutes()) {
        if (route.dataType != dataType) continue;
        // No route comes back for a database type without the FACTV table, just as for an unknown
        // data type, so callers must handle the empty result.
        if (route.needsFactVTable && !HasFactVTable(databaseType)) return std::nullopt;
        return route;
    }
    return std::nullopt;
}

CacheColumn CacheColumnOf(const DataTypeRoute& route, int rtuType)
{
    // A reservoir's water level has a column of its own; taking cacheColumn straight from the
    // route would miss this.
    if (route.writer == ExternalWriter::waterLevel && rtuType == kRtuReservoir) return kReservoirLevelColumn;
    return route.cacheColumn;
}
