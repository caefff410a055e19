// The host program's main window, as the host program has announced it.
#include <atomic>

#include "host/huxbase.h"
#include "huxhost/host_control.h"

namespace {

std::atomic<void*>& MainWindow()
{
    static std::atomic<void*> window{nullptr};
    return window;
}

}  // namespace

void* GetHostMainWindow()
{
    return MainWindow().load();
}

void HostSetMainWindow(void* window)
{
    MainWindow().store(window);
}
