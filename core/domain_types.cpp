#include "core/domain_types.h"

bool IsExportedRtuType(int rtuType)
{
    switch (rtuType) {
    case kRtuReservoir:
    case kRtuRiver:
    case kRtuPumpingStation:
    case kRtuSluice:
        return true;
    default:
        return false;
    }
}

bool IsAbnormalState(int32_t stateWord)
{
    // C++ division and modulo truncate toward zero, so negative states stay
    // normal.
    return (stateWord % 10000) / 1000 > 2;
}
