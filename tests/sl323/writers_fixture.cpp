#include "tests/sl323/writers_fixture.h"

#include <cstdlib>
#include <sstream>

#include "core/plugin_state.h"
#include "core/settings.h"
#include "huxhost/host_control.h"
#include "sl323/ext_db.h"
#include "sl323/ext_db_testing.h"

namespace writerstest {

CDateTime BaseTime()
{
    return CDateTime(2010, 6, 1, 8, 0, 0);
}

CDateTime MinutesAfterBase(int minutes)
{
    return BaseTime() + CDateTimeSpan(0, 0, minutes, 0);
}

HuxSample MakeSample(const CDateTime& time, float value, int32_t flagWord, int sensorId)
{
    HuxSample sample{};
    sample.sensorId = sensorId;
    sample.time = time;
    sample.value = value;
    sample.flagWord = flagWord;
    return sample;
}

double Number(const std::string& text)
{
    return std::strtod(text.c_str(), nullptr);
}

std::vector<std::string> LogLinesWith(const std::string& text)
{
    // Each line begins with "YYYY-MM-DD HH:MM:SS ".
    constexpr size_t kStampLength = 20;
    std::vector<std::string> lines;
    std::istringstream log(HostReadLog());
    for (std::string line; std::getline(log, line);) {
        if (line.find(text) != std::string::npos) lines.push_back(line.substr(kStampLength));
    }
    return lines;
}

void ExtDbFixture::SetUp()
{
    huxtest::WorkDirTest::SetUp();
    RecordWorkingDirectory();
    HostSetClock(BaseTime());
    ResetExtDBForTesting();
    SetExtDBStatementObserver([this](const std::string& text) { m_statements.push_back(text); });
}

void ExtDbTest::SetUp()
{
    ExtDbFixture::SetUp();
    if (GetParam() == huxtest::Engine::postgresql) HUX_REQUIRE_POSTGRES();
}

void ExtDbFixture::TearDown()
{
    ResetExtDBForTesting();
    ResetSettings();
    m_db.reset();
    huxtest::WorkDirTest::TearDown();
}

void ExtDbFixture::UseDatabase(huxtest::Engine engine, int type, const std::string& dataSource)
{
    CloseExtDB();
    m_db.reset();
    m_db = std::make_unique<huxtest::Sl323Database>(engine, type, dataSource);
    SettingsValues values;
    values.sourceName = dataSource;
    values.preName = m_db->OwnerPrefix();
    values.type = type;
    ReplaceSettings(values);
}

void ExtDbFixture::SetType(int type)
{
    SettingsValues values = CurrentSettings();
    values.type = type;
    ReplaceSettings(values);
}

std::vector<huxtest::Row> ExtDbFixture::Rows(const std::string& table, const std::string& columns,
                                             const std::string& stcd, const std::string& orderBy)
{
    return m_db->Query("SELECT " + columns + " FROM " + Table(table) + " WHERE STCD='" + stcd + "' ORDER BY " +
                       orderBy);
}

std::vector<std::string> ExtDbFixture::TakeStatements()
{
    std::vector<std::string> taken;
    taken.swap(m_statements);
    return taken;
}

std::string EngineCaseName(const ::testing::TestParamInfo<huxtest::Engine>& info)
{
    return huxtest::EngineName(info.param);
}

}  // namespace writerstest
