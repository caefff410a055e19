// Sends each batch to its station's local cache and each sample to the SL 323
// writer of its data type.
#pragma once

#include "core/domain_types.h"
#include "host/sample_batch.h"

void DispatchBatch(const HuxSampleBatch& batch);
