// Load and unload handling of the plug-in module: the static initialiser
// runs when the host loads the library, in the host's current directory.
#include "core/plugin_state.h"
#include "dialogs/dialog_brush.h"

namespace {
struct LibraryLoad {
    LibraryLoad()
    {
        RecordWorkingDirectory();
        DialogBrush();
    }
};
const LibraryLoad g_libraryLoad;
}  // namespace
