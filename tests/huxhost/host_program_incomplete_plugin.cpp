// A plug-in that lacks OutLocalData: the host program must refuse it and
// name the missing export, without calling any of the others.
#include <fstream>
#include <string>

#include "host/plugin_exports.h"

namespace {

void Record(const char* call)
{
    std::ofstream("plugin_calls.txt", std::ios::app) << call << '\n';
}

}  // namespace

extern "C" {

void HUXLibInit()
{
    Record("HUXLibInit");
}
void HUXLibExit()
{
    Record("HUXLibExit");
}
void GetExtDBInfo(int& kind, std::string& name, std::string& description)
{
    Record("GetExtDBInfo");
    kind = 0;
    name = "INCOMPLETE";
    description.clear();
}
void SaveRTDB(HuxSampleBatch*)
{
    Record("SaveRTDB");
}
void EditProperty()
{
    Record("EditProperty");
}

}  // extern "C"
