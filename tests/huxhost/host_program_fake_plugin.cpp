// A complete plug-in for the host program's tests. It records every call it
// gets, with what it can see of the host at that moment, as lines of
// plugin_calls.txt in the current directory:
//
//   load / unload                        library load and unload
//   HUXLibInit, GetExtDBInfo, HUXLibExit
//   batch <rtu> <kind> <time> clock=<host clock> count=<n> rtu=<type>/<name>
//   sample <48 bytes in hex> sensor=<data type>/<rtu> before=<reading> upto=<reading>
//   history <sensor> <reading>           at exit, the latest stored reading
//
// With a file abandon_batches.txt in the current directory, HUXLibExit
// reports the number it holds as batches given up.
// A reading is "<time> <value>" or "none". "before" is the latest reading
// strictly before the sample's time, "upto" the latest up to one second
// after it: during SaveRTDB both must be the sample's predecessor.
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "host/huxbase.h"
#include "host/owned_sample_batch.h"
#include "host/plugin_exports.h"

namespace {

constexpr const char* kCallsFile = "plugin_calls.txt";
constexpr const char* kTimeFormat = "%Y-%m-%d %H:%M:%S";

void Record(const std::string& line)
{
    std::ofstream(kCallsFile, std::ios::app) << line << '\n';
}

std::string ValueText(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

std::string Reading(int sensorId, const CDateTime& time)
{
    const std::unique_ptr<CSensorData> reading = GetSensorDataByTime(sensorId, time, 0);
    return reading ? reading->m_time.Format(kTimeFormat) + " " + ValueText(reading->m_value) : "none";
}

std::string Hex(const void* data, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<const unsigned char*>(data)[i];
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

std::set<int>& SensorsSeen()
{
    static std::set<int> sensors;
    return sensors;
}

std::string RtuText(int rtuId)
{
    const std::unique_ptr<CRTUDefRT> rtu = CRTUDefRT::GetRTUDefRT(rtuId);
    return rtu ? std::to_string(rtu->m_type) + "/" + rtu->m_name : "none";
}

std::string SensorText(int sensorId)
{
    const std::unique_ptr<CSensorDefRT> sensor = CSensorDefRT::GetSensorDefRTByID(sensorId);
    return sensor ? std::to_string(sensor->m_dataType) + "/" + std::to_string(sensor->m_rtuId) : "none";
}

void RecordSample(const HuxSample& sample)
{
    SensorsSeen().insert(sample.sensorId);
    Record("sample " + Hex(&sample, sizeof sample) + " sensor=" + SensorText(sample.sensorId) +
           " before=" + Reading(sample.sensorId, sample.time) +
           " upto=" + Reading(sample.sensorId, sample.time + CDateTimeSpan(0, 0, 0, 1)));
}

struct LoadRecorder {
    LoadRecorder() { Record("load"); }
    ~LoadRecorder() { Record("unload"); }
} loadRecorder;

}  // namespace

extern "C" {

void HUXLibInit()
{
    Record("HUXLibInit");
    WriteErrorInfo("fake plug-in started");
}

void HUXLibExit()
{
    Record("HUXLibExit");
    const CDateTime end(9999, 12, 31, 0, 0, 0);
    for (const int sensorId : SensorsSeen())
        Record("history " + std::to_string(sensorId) + " " + Reading(sensorId, end));
    size_t abandoned = 0;
    if (std::ifstream("abandon_batches.txt") >> abandoned) ReportAbandonedBatches(abandoned);
}

void GetExtDBInfo(int& kind, std::string& name, std::string& description)
{
    Record("GetExtDBInfo");
    kind = 7;
    name = "FAKE-1";
    description = "记录调用的测试插件";
}

void SaveRTDB(HuxSampleBatch* batch)
{
    std::ostringstream line;
    line << "batch " << batch->rtuId << ' ' << batch->kind << ' ' << batch->time.Format(kTimeFormat)
         << " clock=" << CDateTime::GetCurrentTime().Format(kTimeFormat) << " count=" << SampleCount(*batch)
         << " rtu=" << RtuText(batch->rtuId);
    Record(line.str());
    for (int32_t i = 0; i < SampleCount(*batch); ++i) RecordSample(SampleAt(*batch, i));
}

void EditProperty()
{
    Record("EditProperty");
}

void OutLocalData()
{
    Record("OutLocalData");
}

}  // extern "C"
