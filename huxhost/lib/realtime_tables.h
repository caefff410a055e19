// The host's real-time RTU and sensor tables.
#pragma once

namespace huxhost {

// Empties both tables (the object store keeps its rows).
void ForgetRealtimeTables();

}  // namespace huxhost
