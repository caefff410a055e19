// The settings edit behind EditProperty: the output point definition dialog,
// filled from the current settings and shown modally over the host's main
// window.
#pragma once

#include <functional>

#include "core/settings.h"

// On confirm (the dialog has rewritten the mapping table by then) the
// dialog's values are handed to `applyConfirmed`; on cancel nothing happens.
// Outside the GUI thread of a widget application nothing is shown.
void EditSettings(const std::function<void(const SettingsValues&)>& applyConfirmed);
