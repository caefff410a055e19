// Sends each batch to its station's local cache and each sample to the SL 323
// writer of its data type.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/domain_types.h"
#include "host/sample_batch.h"

class CSaveHisData;
class RealtimePass;

// What became of a batch: its station's cache (none for a batch that is
// not exported), whether its readings went into it, whether an external
// write of it missed.
struct BatchDispatch {
    std::shared_ptr<CSaveHisData> station;
    bool cached = true;
    bool externalMissed = false;
};

// Inside the pass's transactions (realtime_pass.h), which owe what did not
// go out when the catch-up is on. Once `externalGivenUp` gives true (a stop
// past its bound) the rest of the batch goes to the station cache only, and
// is owed.
BatchDispatch DispatchBatch(const HuxSampleBatch& batch, RealtimePass& pass,
                            const std::function<bool()>& externalGivenUp = {});
// A batch whose readings did not reach its cache before, again to its
// cache only: its external writes went out (or were owed) the first time.
// When one of them missed its station-days are owed once more, so that the
// catch-up sends them from a cache that now holds them.
BatchDispatch RecacheBatch(const HuxSampleBatch& batch, RealtimePass& pass, bool externalMissed);
// The batch as a pass of its own, with the catch-up off.
void DispatchBatch(const HuxSampleBatch& batch);

// Before a pass: the station objects of the batches' stations, added to the
// station database map where missing, and the files of those not yet
// connected made (several at once, localcache/station_files.h) until
// `givenUp` gives true. When some are, the external database is connected
// first (unless connected, or within the pause after a failed connect).
void PrepareStations(const std::vector<const HuxSampleBatch*>& batches, const std::function<bool()>& givenUp = {});
