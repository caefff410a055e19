// The external database's server goes down in the middle of a replay and
// comes back: the thread keeps running, the local cache stays current, and
// the external writes resume by themselves after the reconnect pause.

#include <string>
#include <vector>

#include "huxhost/host_control.h"
#include "tests/realtime/realtime_fixture.h"
#include "tests/support/sql_connection.h"

namespace realtimetest {
namespace {

using huxtest::Engine;
using namespace std::chrono_literals;

class RealtimeFaultTest : public ThreadExportTest {
protected:
    void TearDown() override
    {
        // A failed restart must not leave the server down for later tests.
        if (m_serverStopped) huxtest::StartServer(GetParam());
        ThreadExportTest::TearDown();
    }

    // One five-minute sample of the river station per batch.
    void Replay(int batches)
    {
        for (int i = 0; i < batches; ++i, ++m_replayed) {
            Queue(MakeBatch(kRiverRtu, {MakeSample(kRiverLevelSensor, MinutesAfterStart(5 * m_replayed),
                                                   static_cast<float>(m_replayed))}));
        }
    }

    // Levels written externally, read over a connection of its own (the
    // fixture's connection did not survive the restart).
    std::vector<int> ExternalLevels()
    {
        huxtest::SqlConnection sql(Db().ConnectionString());
        std::vector<int> levels;
        for (const huxtest::Row& row :
             sql.Query("SELECT Z FROM " + Db().Table("ST_RIVER_R") + " WHERE STCD='1204' ORDER BY TM"))
            levels.push_back(static_cast<int>(Number(row[0])));
        return levels;
    }

    size_t LocalCount() { return LocalRows("1204", "ST_RIVER_R", "Z").size(); }

    int m_replayed = 0;
    bool m_serverStopped = false;
};

TEST_P(RealtimeFaultTest, ServerRestartDuringAReplay)
{
    Start();
    Replay(6);
    ASSERT_TRUE(huxtest::WaitUntilEqual([&] { return ExternalLevels(); }, std::vector<int>{0, 1, 2, 3, 4, 5}, 30s));

    ASSERT_TRUE(huxtest::StopServer(GetParam()));
    m_serverStopped = true;
    Replay(6);
    ASSERT_TRUE(huxtest::WaitUntilEqual([&] { return LocalCount(); }, 12u, 60s))
        << "the cache goes on without the server";

    ASSERT_TRUE(huxtest::StartServer(GetParam()));
    m_serverStopped = false;
    const int firstAfterRestart = m_replayed;
    bool resumed = false;
    for (int attempt = 0; attempt < 60 && !resumed; ++attempt) {
        Replay(1);
        WaitForQueueToPass();
        const std::vector<int> levels = ExternalLevels();
        resumed = !levels.empty() && levels.back() >= firstAfterRestart;
    }
    ASSERT_TRUE(resumed) << "writing resumes after the reconnect pause; written: "
                         << ::testing::PrintToString(ExternalLevels());
    Replay(3);
    EXPECT_FALSE(m_thread->HasEnded());
    m_thread->StopExtDBThread();
    EXPECT_EQ(m_thread->GetExitCode(), 0u);

    const std::vector<int> levels = ExternalLevels();
    for (int level : levels) EXPECT_TRUE(level < 6 || level >= firstAfterRestart) << level << " was never retried";
    ASSERT_GE(levels.size(), 10u);
    EXPECT_EQ(std::vector<int>(levels.begin(), levels.begin() + 6), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    const int last = m_replayed - 1;
    EXPECT_EQ(std::vector<int>(levels.end() - 4, levels.end()), (std::vector<int>{last - 3, last - 2, last - 1, last}))
        << "everything queued after the reconnect arrives";
    EXPECT_EQ(LocalCount(), static_cast<size_t>(m_replayed));
    EXPECT_EQ(HostLogLinesWith("SaveLocalData Error").size(), 0u);
    // The outage gives one line when connecting starts to fail and one when it
    // works again, whatever the samples meanwhile.
    EXPECT_EQ(HostLogLinesWith("SL323: cannot connect to the external database \"SL323\"").size(), 1u);
    EXPECT_EQ(HostLogLinesWith("SL323: connected to the external database \"SL323\" again").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Engines, RealtimeFaultTest, ::testing::ValuesIn(huxtest::kServerEngines), EngineCaseName);

}  // namespace
}  // namespace realtimetest
