// The six entry points that the host resolves by name.
#include "host/plugin_exports.h"

#include "dialogs/local_data_export.h"
#include "dialogs/settings_edit.h"
#include "frame/export_guard.h"
#include "frame/lifecycle.h"

namespace {
constexpr int kExtDBKind = 4;
constexpr const char* kExtDBName = "SL323-2005";
constexpr const char* kExtDBDescription = "水利行业标准实时雨水情数据库";
}  // namespace

extern "C" {

void HUXLibInit()
{
    RunGuarded("HUXLibInit", [] { StartPlugin(); });
}

void HUXLibExit()
{
    RunGuarded("HUXLibExit", [] { StopPlugin(); });
}

void GetExtDBInfo(int& kind, std::string& name, std::string& description)
{
    RunGuarded("GetExtDBInfo", [&] {
        kind = kExtDBKind;
        name = kExtDBName;
        description = kExtDBDescription;
    });
}

void SaveRTDB(HuxSampleBatch* batch)
{
    RunGuarded("SaveRTDB", [&] {
        if (batch != nullptr) QueueRealtimeBatch(*batch);
    });
}

// Only in the started state: before it the settings are not read, after it
// the lock and the maps are gone.
void EditProperty()
{
    RunGuarded("EditProperty", [] {
        if (PluginStarted()) EditSettings(ApplyConfirmedSettings);
    });
}

// Only in the started state, as EditProperty: the export thread that the
// dialog hands its request to runs only then.
void OutLocalData()
{
    RunGuarded("OutLocalData", [] {
        if (PluginStarted()) ExportLocalData({HandOverLocalExport, StopLocalExportRun});
    });
}

}  // extern "C"
