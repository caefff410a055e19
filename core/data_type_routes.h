// Where a sample goes by its sensor's data type: the column of its
// station's cache that keeps it and the SL 323 writer that sends it to the
// external database. The dispatcher, the cache writers and the tests read
// this one table.
#pragma once

#include <optional>
#include <vector>

#include "core/domain_types.h"

// The external writer of a data type (sl323/writers.h).
enum class ExternalWriter { rainfall, waterLevel, pumpLevel, sluiceLevel, factV };

struct CacheColumn {
    const char* table;
    const char* column;

    bool operator==(const CacheColumn& other) const;
};

struct DataTypeRoute {
    int dataType;
    ExternalWriter writer;
    // The cache column; for a water level, the one of every station but a
    // reservoir, whose level has reservoirColumn.
    CacheColumn cacheColumn;
    // Written (to the cache and outside) only where the database type has
    // the table ST_V_R.
    bool needsFactVTable = false;
};

inline constexpr CacheColumn kReservoirLevelColumn{table::kReservoir, "RZ"};

// Every data type that is written, in the order of their numbers.
const std::vector<DataTypeRoute>& DataTypeRoutes();

// The route of the data type under the database type; none for a data type
// that is not written (unknown, or ST_V_R's quantity without that table).
std::optional<DataTypeRoute> RouteOf(int dataType, DatabaseType databaseType);

// The cache column of a sample on the route at a station of the RTU type.
CacheColumn CacheColumnOf(const DataTypeRoute& route, int rtuType);
