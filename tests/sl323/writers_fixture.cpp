/*
 * Prepares each writer test with a fixed host clock and an observer that appends the statement
 * texts it is given to a list, and offers helpers that build samples, change settings and read
 * rows back. The list grows until TakeStatements swaps it for an empty one, so each call yields
 * just the texts since the one before.
 */
#include "tests/sl323/writers_fixture.h"

#include "core/settings.h"
#include "huxhost/host_control.h"
#include "sl323/ext_db_exec.h"
#include "tests/support/samples.h"

namespace writerstest {

CDateTime BaseTime()
{
    return CDateTime(2010, 6, 1, 8, 0, 0);
}

CDateTime MinutesAfterBase(int minutes)
{
    return BaseTime() + CDateTimeSpan(0, 0, minutes, 0);
}

HuxSample Reading(const CDateTime& time, float value, int32_t flagWord, int sensorId)
{
    return huxtest::MakeSample(sensorId, time, value, 0, flagWord);
}

void ExtDbFixture::SetUp()
{
    huxtest::PluginWorkDirTest::SetUp();
    HostSetClock(BaseTime());
    SetExtDBStatementObserver([this](const std::string& text) { m_statements.push_back(text); });
}

void ExtDbTest::SetUp()
{
    ExtDbFixture::SetUp();
    HUX_REQUIRE_ENGINE(GetParam());
}

void ExtDbFixture::SetType(int type)
{
    // Copies the current settings so that the data source and owner prefix survive the change of
    // type.
    SettingsValues values = CurrentSettings();
    values.type = type;
    ReplaceSettings(values);
}

std::vector<huxtest::Row> ExtDbFixture::Rows(const std::string& table, const std::string& columns,
                                             const std::string& stcd, const std::string& orderBy)
{
    return Db().Query("SELECT " + columns + " FROM " + Table(table) + " WHERE STCD='" + stcd + "' ORDER BY " + orderBy);
}

std::vector<std::string> ExtDbFixture::TakeStatements()
{
    std::vector<std::string> taken;
    taken.swap(m_statements);
    return taken;
}

}  // namespace writerstest
