// The six entry points of an external-database plug-in, as the host resolves
// them by name after loading the library.
#pragma once

#include <string>

#include "host/sample_batch.h"

extern "C" {
void HUXLibInit();
void HUXLibExit();
void GetExtDBInfo(int& kind, std::string& name, std::string& description);
void SaveRTDB(HuxSampleBatch* batch);
void EditProperty();
void OutLocalData();
}

using HUXLibInitFn = void (*)();
using HUXLibExitFn = void (*)();
using GetExtDBInfoFn = void (*)(int&, std::string&, std::string&);
using SaveRTDBFn = void (*)(HuxSampleBatch*);
using EditPropertyFn = void (*)();
using OutLocalDataFn = void (*)();

inline constexpr const char* kPluginExportNames[] = {
    "HUXLibInit", "HUXLibExit", "GetExtDBInfo", "SaveRTDB", "EditProperty", "OutLocalData",
};
