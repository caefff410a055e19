/*
 * Hands a sample to the writer its route names and returns that writer's result.
 */
#include "sl323/writers.h"

StoreResult WriteByRoute(const DataTypeRoute& route, const HuxSample& sample, const std::string& stationKey,
                         int rtuType)
{
    switch (route.writer) {
    case ExternalWriter::rainfall:
        return WriteRainfall(sample, stationKey);
    case ExternalWriter::waterLevel:
        // The table depends on the station type here, while pumps and sluices pick a column by the
        // route's data type.
        return WriteWaterLevel(sample, stationKey, rtuType);
    case ExternalWriter::pumpLevel:
        return WritePumpLevel(sample, stationKey, route.dataType);
    case ExternalWriter::sluiceLevel:
        return WriteSluiceLevel(sample, stationKey, route.dataType);
    case ExternalWriter::factV:
        return WriteFactV(sample, stationKey);
    }
    // A writer value outside the cases writes nothing and counts as done.
    return StoreResult::Done();
}
