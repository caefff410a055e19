// The host's sensor history.
#pragma once

namespace huxhost {

void ForgetSensorHistory();

}  // namespace huxhost
