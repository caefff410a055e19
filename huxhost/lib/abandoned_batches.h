// The host library's count of the batches that the plug-in gave up.
#pragma once

namespace huxhost {
void ForgetAbandonedBatches();
}  // namespace huxhost
