/*
 * Opens a plug-in library and fills the table of its exports, raising a PluginLoadError if either
 * step fails. The handle belongs to a unique_ptr from dlopen on, so a throw from the constructor
 * still closes the library.
 */
#include "huxhost/plugin_loader.h"

#include <dlfcn.h>

#include <vector>

namespace {

// dlopen looks up a name without a slash in the library search path, so "plugin.so" is passed as
// "./plugin.so".
std::string LoaderPath(const std::string& path)
{
    return path.find('/') == std::string::npos ? "./" + path : path;
}

// The loader's reason, without the path that it repeats in front.
std::string LastLoaderError(const std::string& loaderPath)
{
    // Reading dlerror also clears it, so its result is taken once and kept.
    const char* text = dlerror();
    if (!text) return "unknown reason";
    const std::string reason = text;
    const std::string prefix = loaderPath + ": ";
    return reason.starts_with(prefix) ? reason.substr(prefix.size()) : reason;
}

// A missing name is noted rather than thrown, so that one error can list them all.
template <typename Function>
void Resolve(void* handle, const char* name, Function& slot, std::vector<std::string>& missing)
{
    slot = reinterpret_cast<Function>(dlsym(handle, name));
    if (!slot) missing.emplace_back(name);
}

std::string MissingText(const std::vector<std::string>& missing)
{
    std::string text = missing.size() == 1 ? "the export " : "the exports ";
    for (size_t i = 0; i < missing.size(); ++i) text += (i == 0 ? "" : ", ") + missing[i];
    return text;
}

}  // namespace

void LoadedPlugin::Unloader::operator()(void* handle) const
{
    dlclose(handle);
}

LoadedPlugin::LoadedPlugin(const std::string& path)
{
    // Drops an error left over from an earlier call.
    dlerror();
    const std::string loaderPath = LoaderPath(path);
    m_handle.reset(dlopen(loaderPath.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (!m_handle) throw PluginLoadError(path + ": cannot load the plug-in: " + LastLoaderError(loaderPath));

    std::vector<std::string> missing;
    void* handle = m_handle.get();
    // The indexes must follow the order of kPluginExportNames, since the casts in Resolve check
    // nothing.
    Resolve(handle, kPluginExportNames[0], m_exports.HUXLibInit, missing);
    Resolve(handle, kPluginExportNames[1], m_exports.HUXLibExit, missing);
    Resolve(handle, kPluginExportNames[2], m_exports.GetExtDBInfo, missing);
    Resolve(handle, kPluginExportNames[3], m_exports.SaveRTDB, missing);
    Resolve(handle, kPluginExportNames[4], m_exports.EditProperty, missing);
    Resolve(handle, kPluginExportNames[5], m_exports.OutLocalData, missing);
    if (!missing.empty()) throw PluginLoadError(path + ": the plug-in lacks " + MissingText(missing));
}

LoadedPlugin::~LoadedPlugin() = default;
