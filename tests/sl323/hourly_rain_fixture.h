// What the hourly rainfall tests share: a type 2 SL 323 database of each
// engine, the plug-in's settings pointing at it, five-minute rows written
// directly with SQL, and the hourly rows read back.
#pragma once

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/plugin_state.h"
#include "core/settings.h"
#include "huxhost/host_control.h"
#include "sl323/ext_db.h"
#include "sl323/ext_db_testing.h"
#include "tests/support/test_support.h"

namespace hourlytest {

using huxtest::Engine;

struct HourlyRow {
    double drp = 0.0;
    std::string wth;
};

inline CDateTime At(int hour, int minute, int second = 0)
{
    return CDateTime(2010, 6, 1, hour, minute, second);
}

class HourlyRainTest : public huxtest::WorkDirTest, public ::testing::WithParamInterface<Engine> {
protected:
    void SetUp() override
    {
        WorkDirTest::SetUp();
        if (GetParam() == Engine::postgresql) HUX_REQUIRE_POSTGRES();
        RecordWorkingDirectory();
        m_db = std::make_unique<huxtest::Sl323Database>(GetParam(), 2);
        UseDatabaseType(2);
        SetExtDBStatementObserver([this](const std::string& text) { m_statements.push_back(text); });
    }

    void TearDown() override
    {
        ResetExtDBForTesting();
        m_db.reset();
        WorkDirTest::TearDown();
    }

    void UseDatabaseType(int type)
    {
        SettingsValues settings;
        settings.sourceName = "SL323";
        settings.preName = m_db->OwnerPrefix();
        settings.type = type;
        ReplaceSettings(settings);
    }

    void SetSysInfoFlags(int flags)
    {
        HostSettings settings = HostCurrentSettings();
        settings.sysInfoFlags = flags;
        HostConfigure(settings);
    }

    huxtest::Sl323Database& Db() { return *m_db; }
    std::string Pptn() const { return m_db->Table("ST_PPTN_R"); }
    // "WDS." on PostgreSQL, nothing on SQLite: as the plug-in names tables.
    std::string Owner() const { return m_db->OwnerPrefix().empty() ? "" : m_db->OwnerPrefix() + "."; }

    static std::string Literal(const std::string& text)
    {
        std::string quoted = "'";
        for (const char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
        return quoted + "'";
    }

    void AddFiveMinuteRow(const std::string& code, const std::string& time, const std::string& drp)
    {
        m_db->Sql().Exec("INSERT INTO " + Pptn() + " (STCD,TM,DRP,INTV) VALUES (" + Literal(code) + ",{ts '" + time +
                         "'}," + drp + ",0.05)");
    }

    void AddHourlyRow(const std::string& code, const std::string& time, const std::string& drp)
    {
        m_db->Sql().Exec("INSERT INTO " + Pptn() + " (STCD,TM,DRP,INTV) VALUES (" + Literal(code) + ",{ts '" + time +
                         "'}," + drp + ",1.00)");
    }

    std::vector<huxtest::Row> RowsAt(const std::string& code, const std::string& time, const std::string& intv)
    {
        return m_db->Query("SELECT DRP, WTH FROM " + Pptn() + " WHERE STCD=" + Literal(code) + " AND TM={ts '" +
                           time + "'} AND INTV=" + intv);
    }

    // The hourly row of the station at the time; none when absent. A second
    // row for the same key fails the test.
    std::optional<HourlyRow> Hourly(const std::string& code, const std::string& time)
    {
        const std::vector<huxtest::Row> rows = RowsAt(code, time, "1.00");
        EXPECT_LE(rows.size(), 1u) << code << " " << time;
        if (rows.empty()) return std::nullopt;
        return HourlyRow{std::strtod(rows[0][0].c_str(), nullptr), rows[0][1]};
    }

    size_t HourlyRowCount()
    {
        return m_db->Query("SELECT STCD FROM " + Pptn() + " WHERE INTV=1.00").size();
    }

    static size_t Occurrences(const std::string& text, const std::string& part)
    {
        size_t count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
        return count;
    }

    static bool Logged(const std::string& line) { return HostReadLog().find(line) != std::string::npos; }
    static std::string ErrorLine(const std::string& statement) { return " SL323 Error SQL: " + statement + "\n"; }

    // Every statement the plug-in ran on the external database, in order.
    std::vector<std::string> m_statements;

private:
    std::unique_ptr<huxtest::Sl323Database> m_db;
};

inline std::string EngineParamName(const ::testing::TestParamInfo<Engine>& info)
{
    return huxtest::EngineName(info.param);
}

}  // namespace hourlytest
