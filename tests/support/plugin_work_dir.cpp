/*
 * Surrounds each test with the same reset, so that no connection, registry or setting carries over
 * into the next one. A test may call UseDatabase after SetUp, and that database lives until
 * TearDown or the next UseDatabase.
 */
#include "tests/support/plugin_work_dir.h"

#include "core/catch_up_setting.h"
#include "core/plugin_state.h"
#include "localcache/cache_failures.h"
#include "localcache/station_databases.h"
#include "sl323/ext_db.h"
#include "sl323/ext_db_testing.h"

namespace huxtest {

void PluginWorkDirTest::SetUp()
{
    WorkDirTest::SetUp();
    RecordWorkingDirectory();
    ResetPlugin();
}

void PluginWorkDirTest::TearDown()
{
    // The external connection closes first, then the database goes, and only then the work
    // directory its SQLite file may lie in.
    ResetPlugin();
    m_database.reset();
    WorkDirTest::TearDown();
}

void PluginWorkDirTest::ResetPlugin()
{
    ResetExtDBForTesting();
    ResetStationCacheFailures();
    ReleaseRegistry();
    ResetSettings();
    ResetCatchUpSetting();
}

Sl323Database& PluginWorkDirTest::UseDatabase(Engine engine, int type, const std::string& dataSource)
{
    CloseExtDB();
    // Without this the old database would outlive the making of the new one, since the assignment
    // below frees it only afterwards.
    m_database.reset();
    m_database = std::make_unique<Sl323Database>(engine, type, dataSource);
    UseDatabaseSettings(*m_database, type);
    return *m_database;
}

SettingsValues SettingsFor(const Sl323Database& database, int type)
{
    SettingsValues values;
    values.sourceName = database.dataSource();
    values.preName = database.OwnerPrefix();
    values.type = type;
    return values;
}

void UseDatabaseSettings(const Sl323Database& database, int type)
{
    ReplaceSettings(SettingsFor(database, type));
}

}  // namespace huxtest
