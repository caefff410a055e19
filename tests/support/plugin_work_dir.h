// The work directory of a test that links the plug-in's code: the plug-in's
// working directory is recorded there (so that SLData lands in it), its
// settings, station registry and external connection start and end fresh,
// and an external database of the test's own can be made for it.
#pragma once

#include <memory>
#include <string>

#include "core/settings.h"
#include "tests/support/sl323_databases.h"
#include "tests/support/work_dir.h"

namespace huxtest {

class PluginWorkDirTest : public WorkDirTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Closes the external connection and forgets the plug-in's state.
    static void ResetPlugin();

    // Makes a fresh external database (in place of one made before) and
    // points the plug-in's settings at it; the external connection is
    // closed, so that the next statement reaches the new database.
    Sl323Database& UseDatabase(Engine engine, int type = 0, const std::string& dataSource = "SL323");
    Sl323Database& Db() { return *m_database; }
    const Sl323Database& Db() const { return *m_database; }

private:
    std::unique_ptr<Sl323Database> m_database;
};

// The plug-in's settings for the database: its data source, its owner
// prefix and the database type; everything else as before any read.
SettingsValues SettingsFor(const Sl323Database& database, int type);
// Makes them the plug-in's settings.
void UseDatabaseSettings(const Sl323Database& database, int type);

}  // namespace huxtest
