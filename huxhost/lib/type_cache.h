// The host's cache of stored RTU types and data types.
#pragma once

namespace huxhost {

// A stored type changed: the next lookup reads it again. Records given out
// before stay valid until ForgetTypeCaches.
void ForgetCachedType(int kind, int id);
void ForgetTypeCaches();

}  // namespace huxhost
