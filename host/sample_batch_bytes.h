// A sample batch as bytes, for a file that must give it back whole: RTU id,
// kind, time, the record count, then each record in the host's 48-byte
// layout. The text is not kept (nothing reads it).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "host/owned_sample_batch.h"

std::string SampleBatchBytes(const HuxSampleBatch& batch);
// Null when the bytes are not a batch laid out so.
std::unique_ptr<OwnedSampleBatch> SampleBatchFromBytes(std::string_view bytes);
