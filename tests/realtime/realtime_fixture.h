// What the real-time thread and dispatcher tests share: a fresh work
// directory with an external SL 323 database of one engine, the settings
// pointing at it, host stations to write for, and the rows read back from
// the external database and from the stations' local caches.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/datetime.h"
#include "host/owned_sample_batch.h"
#include "realtime/realtime_thread.h"
#include "tests/support/host_log.h"
#include "tests/support/plugin_work_dir.h"
#include "tests/support/samples.h"
#include "tests/support/sl323_databases.h"
#include "tests/support/waiting.h"

namespace realtimetest {

using huxtest::EngineCaseName;
using huxtest::HostLogLinesWith;
using huxtest::MakeBatch;
using huxtest::MakeSample;
using huxtest::Number;

// The host clock of every test starts here.
CDateTime StartTime();
CDateTime MinutesAfterStart(int minutes, int seconds = 0);

class ExportTest : public huxtest::PluginWorkDirTest {
protected:
    void SetUp() override;

    void SetFlags(bool testData, bool errorData);

    // Selected columns of a station's rows, ordered by TM.
    std::vector<huxtest::Row> ExternalRows(const std::string& table, const std::string& columns,
                                           const std::string& stcd);
    size_t ExternalRowCount(const std::string& table);

    std::string LocalFilePath(const std::string& stationKey) const;
    bool LocalFileExists(const std::string& stationKey) const;
    // Selected columns of a local cache table, ordered by TM; none when the
    // station has no file.
    std::vector<huxtest::Row> LocalRows(const std::string& stationKey, const std::string& table,
                                        const std::string& columns);
};

// The same cases on every engine.
class EngineTest : public ExportTest, public ::testing::WithParamInterface<huxtest::Engine> {
protected:
    void SetUp() override;
};

inline constexpr int kRiverRtu = 1204;
inline constexpr int kRiverLevelSensor = 120401;

// A real-time thread over a database of the engine, with the river station
// 1204 and its level sensor defined in the host.
class ThreadExportTest : public EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Created suspended, as start-up creates it: batches queued now are all
    // taken by the first pass.
    CExtDBThread& CreateSuspended();
    CExtDBThread& Start();
    void Queue(const std::unique_ptr<OwnedSampleBatch>& batch);
    // Two further passes: the second one took whatever was queued before and
    // has run to its end.
    void WaitForQueueToPass();
    // The external connection is open.
    bool Connected();
    std::vector<double> RiverLevels(const std::string& stcd);

    std::unique_ptr<CExtDBThread> m_thread;
};

}  // namespace realtimetest
