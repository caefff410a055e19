/*
 * Fills sample records, copies them into a batch for an RTU, and defines in the host the station
 * and sensor whose ids such records carry.
 */
#include "tests/support/samples.h"

#include "huxhost/host_control.h"

namespace huxtest {

HuxSample MakeSample(int sensorId, const CDateTime& time, float value, int32_t stateWord, int32_t flagWord)
{
    HuxSample sample{};
    sample.sensorId = sensorId;
    sample.time = time;
    sample.value = value;
    sample.stateWord = stateWord;
    sample.flagWord = flagWord;
    return sample;
}

std::unique_ptr<OwnedSampleBatch> MakeBatch(int rtuId, std::initializer_list<HuxSample> samples, int32_t kind)
{
    // An empty list has no first sample to read, so its batch gets a default time.
    const CDateTime time = samples.size() > 0 ? samples.begin()->time : CDateTime();
    auto batch = std::make_unique<OwnedSampleBatch>(rtuId, kind, time);
    for (const HuxSample& sample : samples) batch->Append(sample);
    return batch;
}

void DefineStation(int rtuId, int rtuType, int sensorId, int dataType, const std::string& name)
{
    // The RTU is defined first because the sensor refers to it by id.
    HostDefineRTU(rtuId, name, rtuType);
    HostDefineSensor(sensorId, rtuId, dataType);
}

}  // namespace huxtest
