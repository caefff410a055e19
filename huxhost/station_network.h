// The station network that the host program defines in the host before it
// feeds samples: RTUs (id, type, name) and their sensors (id, RTU, data
// type, name), in the order in which they were written.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct NetworkRtu {
    int32_t id = 0;
    int32_t type = 0;
    std::string name;

    bool operator==(const NetworkRtu&) const = default;
};

struct NetworkSensor {
    int32_t id = 0;
    int32_t rtuId = 0;
    int32_t dataType = 0;
    std::string name;

    bool operator==(const NetworkSensor&) const = default;
};

class StationNetwork {
public:
    // False when the id is taken.
    bool AddRtu(const NetworkRtu& rtu);
    bool AddSensor(const NetworkSensor& sensor);

    const std::vector<NetworkRtu>& rtus() const { return m_rtus; }
    const std::vector<NetworkSensor>& sensors() const { return m_sensors; }
    // Null when there is no such id.
    const NetworkRtu* FindRtu(int32_t id) const;
    const NetworkSensor* FindSensor(int32_t id) const;

    // The same RTUs in the same order and the same sensors, in whatever
    // order (a written network lists each RTU's sensors after it).
    bool SameStations(const StationNetwork& other) const;

private:
    std::vector<NetworkRtu> m_rtus;
    std::vector<NetworkSensor> m_sensors;
    std::map<int32_t, size_t> m_rtuIndex;
    std::map<int32_t, size_t> m_sensorIndex;
};
