// The plug-in as the host sees it: the built module, loaded with dlopen.
#include <dlfcn.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>

#include "host/plugin_exports.h"
#include "huxhost/host_control.h"
#include "tests/support/files.h"
#include "tests/support/samples.h"
#include "tests/support/settings_file.h"
#include "tests/support/sl323_databases.h"
#include "tests/support/waiting.h"
#include "tests/support/work_dir.h"

namespace {

using huxtest::Engine;

// Runs nm on the built file and keeps the third field of a line, the name. A line with fewer than
// three fields is skipped. When the pipe cannot be opened the set comes back empty, which shows up
// as a failed comparison in the caller.
std::set<std::string> DefinedDynamicSymbols(const std::string& path)
{
    std::set<std::string> names;
    const std::string command = "nm -D --defined-only '" + path + "'";
    // pclose is the deleter, so the pipe is closed on the way out; unique_ptr does not call it for
    // a null pipe.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return names;
    char line[1024];
    while (fgets(line, sizeof line, pipe.get()) != nullptr) {
        std::istringstream fields(line);
        std::string address, kind, name;
        if (fields >> address >> kind >> name) names.insert(name);
    }
    return names;
}

// The sets are compared for equality, so a symbol exported by accident fails the test just as a
// lost entry point does.
TEST(PluginModule, ExportsExactlyTheSixEntryPoints)
{
    const std::set<std::string> expected(std::begin(kPluginExportNames), std::end(kPluginExportNames));
    EXPECT_EQ(DefinedDynamicSymbols(HUX_PLUGIN_PATH), expected);
}

// Holds the module loaded for one scope. Function pointers got from Resolve are valid only while
// this object lives; as a local of a test body it goes before the fixture's TearDown runs.
class LoadedPlugin {
public:
    // RTLD_NOW makes an unresolved symbol fail the load here instead of at a later call.
    // RTLD_LOCAL keeps the module's symbols out of the global lookup, so tests reach them through
    // Resolve.
    LoadedPlugin() : m_handle(dlopen(HUX_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL)) {}
    ~LoadedPlugin()
    {
        if (m_handle) dlclose(m_handle);
    }
    bool ok() const { return m_handle != nullptr; }
    // The cast is unchecked: Fn must match the exported signature, and a name that dlsym does not
    // find gives a null pointer.
    template <class Fn>
    Fn Resolve(const char* name) const
    {
        return reinterpret_cast<Fn>(dlsym(m_handle, name));
    }

private:
    void* m_handle;
};

class PluginModuleRun : public huxtest::WorkDirTest {
protected:
    // The database is made before the settings file, because the file's contents are derived from
    // it. The ids 1204 and 120401 defined here are the ones Feed sends.
    void SetUp() override
    {
        WorkDirTest::SetUp();
        m_database = std::make_unique<huxtest::Sl323Database>(Engine::sqlite, 0);
        huxtest::WriteSettingsFile(huxtest::SettingsFileFor(*m_database, 0));
        HostSetClock(CDateTime(2010, 6, 1, 8, 0, 0));
        huxtest::DefineStation(1204, 5, 120401, 201, "river");
    }

    void TearDown() override
    {
        m_database.reset();
        WorkDirTest::TearDown();
    }

    // The result of MakeBatch is a temporary that lasts until the end of the full expression,
    // hence through the call of save but not beyond it.
    static void Feed(SaveRTDBFn save, int minute, float level)
    {
        const CDateTime time(2010, 6, 1, 8, minute, 0);
        save(&huxtest::MakeBatch(1204, {huxtest::MakeSample(120401, time, level)})->batch());
    }

    size_t RiverRows() { return m_database->Query("SELECT STCD FROM ST_RIVER_R").size(); }

    std::unique_ptr<huxtest::Sl323Database> m_database;
};

TEST_F(PluginModuleRun, DescribesItselfBeforeAndAfterStartUp)
{
    LoadedPlugin plugin;
    ASSERT_TRUE(plugin.ok()) << dlerror();
    auto info = plugin.Resolve<GetExtDBInfoFn>("GetExtDBInfo");
    // Kind starts at 0 and the strings start empty on each call, so the expected values must come
    // from the plug-in in all three states: loaded, started and stopped.
    auto check = [&] {
        int kind = 0;
        std::string name, description;
        info(kind, name, description);
        EXPECT_EQ(kind, 4);
        EXPECT_EQ(name, "SL323-2005");
        EXPECT_EQ(description, "水利行业标准实时雨水情数据库");
    };
    check();
    plugin.Resolve<HUXLibInitFn>("HUXLibInit")();
    check();
    plugin.Resolve<HUXLibExitFn>("HUXLibExit")();
    check();
}

TEST_F(PluginModuleRun, LoadingCreatesSLDataInTheCurrentDirectory)
{
    // Written and removed again, so that an SLData found after the load was made by the load
    // itself; no entry point is called here.
    huxtest::WriteFile(PathIn("SLData"), "");
    std::remove(PathIn("SLData").c_str());
    LoadedPlugin plugin;
    ASSERT_TRUE(plugin.ok()) << dlerror();
    EXPECT_TRUE(huxtest::FileExists(PathIn("SLData")));
}

TEST_F(PluginModuleRun, StationCachesLiveUnderTheDirectoryOfTheLoad)
{
    LoadedPlugin plugin;
    ASSERT_TRUE(plugin.ok()) << dlerror();
    plugin.Resolve<HUXLibInitFn>("HUXLibInit")();
    Feed(plugin.Resolve<SaveRTDBFn>("SaveRTDB"), 5, 2.0f);
    // The row must have arrived before HUXLibExit is called, so the test does not depend on what
    // stopping does with a batch still on its way.
    ASSERT_TRUE(huxtest::WaitUntilEqual([&] { return RiverRows(); }, 1u));
    plugin.Resolve<HUXLibExitFn>("HUXLibExit")();
    EXPECT_TRUE(huxtest::FileExists(PathIn("SLData/SL_1204.MDB")));
}

TEST_F(PluginModuleRun, SaveRTDBOutsideTheStartedStateHasNoEffect)
{
    LoadedPlugin plugin;
    ASSERT_TRUE(plugin.ok()) << dlerror();
    auto save = plugin.Resolve<SaveRTDBFn>("SaveRTDB");
    Feed(save, 0, 1.0f);  // before HUXLibInit
    plugin.Resolve<HUXLibInitFn>("HUXLibInit")();
    Feed(save, 5, 2.0f);
    ASSERT_TRUE(huxtest::WaitUntilEqual([&] { return RiverRows(); }, 1u));
    plugin.Resolve<HUXLibExitFn>("HUXLibExit")();
    Feed(save, 10, 3.0f);  // after HUXLibExit
    save(nullptr);
    // The time is queried, not just the count: batches were sent for 08:00, 08:05 and 08:10, and
    // one row of the wrong batch would otherwise pass.
    const auto rows = m_database->Query("SELECT TM FROM ST_RIVER_R");
    ASSERT_EQ(rows.size(), 1u) << "only the batch of the started state is written";
    EXPECT_EQ(rows[0][0], "2010-06-01 08:05:00");
}

}  // namespace
