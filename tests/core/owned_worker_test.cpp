// A worker whose owner lets go of it while its thread runs: reported loudly
// (a test process aborts), and never left running on a deleted object.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/stoppable_thread.h"

namespace {

class StoppableLoop : public StoppableThread {
public:
    CEvent started{CEvent::Reset::manual};

protected:
    int Run() override
    {
        started.Set();
        m_stopEvent.Wait(kInfinite);
        return 0;
    }
};

OwnedWorker<StoppableLoop> RunningLoop()
{
    OwnedWorker<StoppableLoop> loop = MakeWorker<StoppableLoop>();
    loop->CreateThread();
    loop->ResumeThread();
    loop->started.Wait(kInfinite);
    return loop;
}

// Sets the variable for one scope and puts the old value back.
class StrictThreads {
public:
    explicit StrictThreads(const char* value)
    {
        if (const char* old = std::getenv(kVariable)) m_old = old;
        setenv(kVariable, value, 1);
    }
    ~StrictThreads() { setenv(kVariable, m_old.c_str(), 1); }

private:
    static constexpr const char* kVariable = "HUX_STRICT_THREADS";
    std::string m_old;
};

TEST(OwnedWorker, LettingGoOfARunningWorkerAbortsATestProcess)
{
    EXPECT_DEATH(RunningLoop().reset(), "its object was destroyed while the thread still ran");
}

TEST(OwnedWorker, OutsideTestsARunningWorkerIsStoppedBeforeItGoes)
{
    const StrictThreads notStrict("0");
    OwnedWorker<StoppableLoop> loop = RunningLoop();
    ::testing::internal::CaptureStderr();
    loop.reset();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("destroyed while the thread still ran"), std::string::npos) << said;
}

TEST(OwnedWorker, AnEndedWorkerGoesQuietly)
{
    OwnedWorker<StoppableLoop> loop = RunningLoop();
    ASSERT_TRUE(loop->StopWorkerThread());
    ::testing::internal::CaptureStderr();
    loop.reset();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
