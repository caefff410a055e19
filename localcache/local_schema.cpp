/*
 * Lists each table's CREATE TABLE ahead of its index, because an index can only be made on an
 * existing table.
 */
#include "localcache/local_schema.h"

const std::array<const char*, 12>& LocalSchemaStatements()
{
    static const std::array<const char*, 12> statements = {
        kCreatePptnTable, kCreatePptnIndex, kCreateRiverTable, kCreateRiverIndex, kCreateRsvrTable,  kCreateRsvrIndex,
        kCreatePumpTable, kCreatePumpIndex, kCreateWasTable,   kCreateWasIndex,   kCreateFactVTable, kCreateFactVIndex,
    };
    return statements;
}
