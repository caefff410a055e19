// Sample records and batches as the host hands them to the plug-in, and the
// stations in the host that they come from.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "host/datetime.h"
#include "host/owned_sample_batch.h"

namespace huxtest {

// A record with every byte not named left 0.
HuxSample MakeSample(int sensorId, const CDateTime& time, float value, int32_t stateWord = 0, int32_t flagWord = 0);
// A batch of the RTU holding copies of the samples; its own time (which the
// plug-in copies but never reads) is the first sample's.
std::unique_ptr<OwnedSampleBatch> MakeBatch(int rtuId, std::initializer_list<HuxSample> samples, int32_t kind = 0);

// Defines an RTU of the type with one sensor of the data type in the host
// (an existing id is replaced).
void DefineStation(int rtuId, int rtuType, int sensorId, int dataType, const std::string& name = "station");

}  // namespace huxtest
