// Sends each batch to its station's local cache and each sample to the SL 323
// writer of its data type.
#pragma once

#include <functional>

#include "core/domain_types.h"
#include "host/sample_batch.h"

class OwedStationDays;

void DispatchBatch(const HuxSampleBatch& batch);

// With the catch-up on. As DispatchBatch, and every sample whose external
// statements were not all executed is owed; once `externalGivenUp` gives
// true (a stop past its bound) the rest of the batch goes to the station
// cache only and is owed. The record is written before this returns.
void DispatchBatchOwing(const HuxSampleBatch& batch, OwedStationDays& owed,
                        const std::function<bool()>& externalGivenUp);
