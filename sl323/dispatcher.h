// Sends each batch to its station's local cache and each sample to the SL 323
// writer of its data type.
#pragma once

#include <cstdint>
#include <string>

#include "host/sample_batch.h"

enum RtuType { kRtuReservoir = 2, kRtuRiver = 5, kRtuPumpingStation = 6, kRtuSluice = 7 };
enum DataType {
    kDataFactV = 0,
    kDataRainfall = 100,
    kDataWaterLevel = 201,
    kDataPumpUpstream = 202,
    kDataPumpDownstream = 203,
    kDataSluiceUpstream = 204,
    kDataSluiceDownstream = 205,
};
// The database type whose samples of data type 0 go to ST_V_R.
inline constexpr int kDatabaseTypeWithFactV = 1;

bool IsExportedRtuType(int rtuType);
// The state word's thousands digit after the modulo 10000 above 2.
bool IsAbnormalState(int32_t stateWord);

void DispatchBatch(const HuxSampleBatch& batch);
