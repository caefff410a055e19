#include "huxhost/batch_feeding.h"

#include "host/huxbase.h"
#include "host/owned_sample_batch.h"
#include "huxhost/host_control.h"
#include "huxhost/open_file_limit.h"
#include "odbc/statement.h"
#include "odbc/transaction.h"

namespace {

HuxSample HostSample(const ReplaySample& sample, const CDateTime& time)
{
    HuxSample record{};
    record.sensorId = sample.sensorId;
    record.flagWord = sample.flagWord;
    record.time = time;
    record.value = sample.value;
    record.stateWord = sample.stateWord;
    return record;
}

}  // namespace

void ConfigureHostLog(bool logToStderr)
{
    HostSettings settings;
    settings.logFile = kHostLogFile;
    settings.logToStderr = logToStderr;
    HostConfigure(settings);
    WriteErrorInfo(RaiseOpenFileLimit());
}

// One transaction of the host database for the whole network: its rows go
// in with one commit, not with one synced commit each (a network of
// thousands of stations took minutes to define). The host's statement is
// held for it, so that every definition runs on that connection.
void DefineNetwork(const StationNetwork& network)
{
    const odbc::Statement reserved = odbc::Statement::Adopt(LockHSTMT(), &UnLockHSTMT);
    odbc::Transaction transaction(reserved ? GetHSTMTConnection(reserved.handle()) : nullptr);
    for (const NetworkRtu& rtu : network.rtus()) HostDefineRTU(rtu.id, rtu.name, rtu.type);
    for (const NetworkSensor& sensor : network.sensors())
        HostDefineSensor(sensor.id, sensor.rtuId, sensor.dataType, sensor.name);
    transaction.Commit();
}

// A sample enters its sensor's history once the host has delivered it, that
// is right after SaveRTDB has returned for its batch. The plug-in's worker
// takes the batch later (its passes are a second apart) and then asks for
// the latest reading strictly before each sample's time: by then the
// history may hold this and later samples as well, which that question
// leaves out, so the answer is still the reading delivered before. Storing
// before the call instead would put a sample into the history before the
// plug-in has it, so that whatever the plug-in asks during SaveRTDB could
// already see the sample it is being handed.
void FeedBatch(const PluginExports& plugin, const ReplayBatch& batch)
{
    OwnedSampleBatch hostBatch(batch.rtuId, batch.kind, batch.time);
    for (const ReplaySample& sample : batch.samples) hostBatch.Append(HostSample(sample, batch.time));
    plugin.SaveRTDB(&hostBatch.batch());
    for (const ReplaySample& sample : batch.samples) HostStoreReading(sample.sensorId, batch.time, sample.value);
}
