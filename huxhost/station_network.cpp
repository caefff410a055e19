/*
 * Keeps RTUs and sensors in vectors in the order of adding, with maps from id to vector position
 * for the lookups.
 */
#include "huxhost/station_network.h"

bool StationNetwork::AddRtu(const NetworkRtu& rtu)
{
    // The size before the push is the new element's position; a refused id leaves the vector
    // untouched.
    if (!m_rtuIndex.emplace(rtu.id, m_rtus.size()).second) return false;
    m_rtus.push_back(rtu);
    return true;
}

bool StationNetwork::AddSensor(const NetworkSensor& sensor)
{
    if (!m_sensorIndex.emplace(sensor.id, m_sensors.size()).second) return false;
    m_sensors.push_back(sensor);
    return true;
}

const NetworkRtu* StationNetwork::FindRtu(int32_t id) const
{
    const auto found = m_rtuIndex.find(id);
    // The pointer leads into the vector, so a later AddRtu may invalidate it.
    return found == m_rtuIndex.end() ? nullptr : &m_rtus[found->second];
}

const NetworkSensor* StationNetwork::FindSensor(int32_t id) const
{
    const auto found = m_sensorIndex.find(id);
    return found == m_sensorIndex.end() ? nullptr : &m_sensors[found->second];
}

bool StationNetwork::SameStations(const StationNetwork& other) const
{
    // Ids are unique and the counts equal, so checking one direction is enough.
    if (m_rtus != other.m_rtus || m_sensors.size() != other.m_sensors.size()) return false;
    for (const NetworkSensor& sensor : m_sensors) {
        const NetworkSensor* theirs = other.FindSensor(sensor.id);
        if (!theirs || !(*theirs == sensor)) return false;
    }
    return true;
}
