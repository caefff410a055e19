// Sensor history: the readings the host has stored, per sensor in time
// order, from which the writers take a sample's previous reading.
#include "huxhost/lib/sensor_history.h"

#include <map>
#include <unordered_map>

#include "base/mutex.h"
#include "host/huxbase.h"
#include "huxhost/host_control.h"

namespace {

struct History {
    SharedMutex mutex;
    std::unordered_map<int, std::map<CDateTime, float>> readings GUARDED_BY(mutex);
};

History& TheHistory()
{
    static History history;
    return history;
}

}  // namespace

void HostStoreReading(int sensorId, const CDateTime& time, float value)
{
    History& history = TheHistory();
    LockGuard lock(history.mutex);
    history.readings[sensorId].insert_or_assign(time, value);
}

// A reading at the very time asked for is the sample itself, not its
// predecessor, so only earlier times count.
std::unique_ptr<CSensorData> GetSensorDataByTime(int sensorId, const CDateTime& time, int mode)
{
    History& history = TheHistory();
    SharedLockGuard lock(history.mutex);
    const auto sensor = history.readings.find(sensorId);
    if (sensor == history.readings.end()) return nullptr;
    const auto& readings = sensor->second;
    auto next = readings.lower_bound(time);
    if (next == readings.begin()) return nullptr;
    const auto& [readingTime, value] = *std::prev(next);
    auto reading = std::make_unique<CSensorData>();
    reading->m_sensorId = sensorId;
    reading->m_time = readingTime;
    reading->m_value = value;
    return reading;
}

namespace huxhost {

void ForgetSensorHistory()
{
    History& history = TheHistory();
    LockGuard lock(history.mutex);
    history.readings.clear();
}

}  // namespace huxhost
