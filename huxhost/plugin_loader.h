// Loading an external-database plug-in: dlopen, then the six exports by
// name. The plug-in stays loaded for the life of the object.
#pragma once

#include <memory>
#include <string>

#include "host/plugin_exports.h"
#include "huxhost/one_line_error.h"

class PluginLoadError : public OneLineError {
public:
    using OneLineError::OneLineError;
};

struct PluginExports {
    HUXLibInitFn HUXLibInit = nullptr;
    HUXLibExitFn HUXLibExit = nullptr;
    GetExtDBInfoFn GetExtDBInfo = nullptr;
    SaveRTDBFn SaveRTDB = nullptr;
    EditPropertyFn EditProperty = nullptr;
    OutLocalDataFn OutLocalData = nullptr;
};

class LoadedPlugin {
public:
    // Loads the library (a path without '/' is taken in the current
    // directory) with every symbol bound at once and kept local. Raises a
    // PluginLoadError naming the path and the loader's reason, or every
    // export that the library lacks; nothing stays loaded then.
    explicit LoadedPlugin(const std::string& path);
    // Unloads the library. The caller has called HUXLibExit before, so no
    // plug-in code runs any more.
    ~LoadedPlugin();

    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

    const PluginExports& exports() const { return m_exports; }

private:
    struct Unloader {
        void operator()(void* handle) const;
    };

    std::unique_ptr<void, Unloader> m_handle;
    PluginExports m_exports;
};
