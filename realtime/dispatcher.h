// Sends each batch to its station's local cache and each sample to the SL 323
// writer of its data type.
#pragma once

#include <functional>
#include <vector>

#include "core/domain_types.h"
#include "host/sample_batch.h"

class RealtimePass;

// Inside the pass's transactions (realtime_pass.h), which owe what did not
// go out when the catch-up is on. Once `externalGivenUp` gives true (a stop
// past its bound) the rest of the batch goes to the station cache only, and
// is owed.
void DispatchBatch(const HuxSampleBatch& batch, RealtimePass& pass, const std::function<bool()>& externalGivenUp = {});
// The batch as a pass of its own, with the catch-up off.
void DispatchBatch(const HuxSampleBatch& batch);

// Before a pass: the station objects of the batches' stations, added to the
// station database map where missing, and the files of those not yet
// connected made (several at once, localcache/station_files.h).
void PrepareStations(const std::vector<const HuxSampleBatch*>& batches);
