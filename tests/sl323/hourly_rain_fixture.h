// What the hourly rainfall tests share: a type 2 SL 323 database of each
// engine, the plug-in's settings pointing at it, five-minute rows written
// directly with SQL, and the hourly rows read back.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "huxhost/host_control.h"
#include "sl323/ext_db_exec.h"
#include "tests/support/host_log.h"
#include "tests/support/plugin_work_dir.h"
#include "tests/support/sl323_databases.h"
#include "tests/support/sql_connection.h"

namespace hourlytest {

using huxtest::Engine;
using huxtest::EngineCaseName;
using huxtest::HostLogCount;
using huxtest::SqlLiteral;

struct HourlyRow {
    double drp = 0.0;
    std::string wth;
};

inline CDateTime At(int hour, int minute, int second = 0)
{
    return CDateTime(2010, 6, 1, hour, minute, second);
}

class HourlyRainTest : public huxtest::PluginWorkDirTest, public ::testing::WithParamInterface<Engine> {
protected:
    void SetUp() override
    {
        PluginWorkDirTest::SetUp();
        HUX_REQUIRE_ENGINE(GetParam());
        UseDatabase(GetParam(), 2);
        SetExtDBStatementObserver([this](const std::string& text) { m_statements.push_back(text); });
    }

    void UseDatabaseType(int type) { huxtest::UseDatabaseSettings(Db(), type); }

    void SetSysInfoFlags(int flags)
    {
        HostSettings settings = HostCurrentSettings();
        settings.sysInfoFlags = flags;
        HostConfigure(settings);
    }

    std::string Pptn() const { return Db().Table("ST_PPTN_R"); }

    // Gives DRP another type than the standard's numeric(5,1) on a server
    // (SQLite keeps any value as it is given).
    void RetypeDrp(const std::string& type)
    {
        if (GetParam() == Engine::sqlite) return;
        const std::string change = GetParam() == Engine::mariadb ? " MODIFY DRP " : " ALTER COLUMN DRP TYPE ";
        ASSERT_TRUE(Db().Sql().Exec("ALTER TABLE " + Pptn() + change + type));
    }

    // "WDS." on PostgreSQL, the database on MariaDB, nothing on SQLite: as
    // the plug-in names tables.
    std::string Owner() const { return Db().OwnerPrefix().empty() ? "" : Db().OwnerPrefix() + "."; }

    void AddFiveMinuteRow(const std::string& code, const std::string& time, const std::string& drp)
    {
        Db().Sql().Exec("INSERT INTO " + Pptn() + " (STCD,TM,DRP,INTV) VALUES (" + SqlLiteral(code) + ",{ts '" + time +
                        "'}," + drp + ",0.05)");
    }

    void AddHourlyRow(const std::string& code, const std::string& time, const std::string& drp)
    {
        Db().Sql().Exec("INSERT INTO " + Pptn() + " (STCD,TM,DRP,INTV) VALUES (" + SqlLiteral(code) + ",{ts '" + time +
                        "'}," + drp + ",1.00)");
    }

    std::vector<huxtest::Row> RowsAt(const std::string& code, const std::string& time, const std::string& intv)
    {
        return Db().Query("SELECT DRP, WTH FROM " + Pptn() + " WHERE STCD=" + SqlLiteral(code) + " AND TM={ts '" +
                          time + "'} AND INTV=" + intv);
    }

    // The hourly row of the station at the time; none when absent. A second
    // row for the same key fails the test.
    std::optional<HourlyRow> Hourly(const std::string& code, const std::string& time)
    {
        const std::vector<huxtest::Row> rows = RowsAt(code, time, "1.00");
        EXPECT_LE(rows.size(), 1u) << code << " " << time;
        if (rows.empty()) return std::nullopt;
        return HourlyRow{huxtest::Number(rows[0][0]), rows[0][1]};
    }

    size_t HourlyRowCount() { return Db().Query("SELECT STCD FROM " + Pptn() + " WHERE INTV=1.00").size(); }

    static bool Logged(const std::string& line) { return HostLogCount(line) > 0; }
    static std::string ErrorLine(const std::string& statement) { return " SL323 Error SQL: " + statement + "\n"; }

    // Every statement the plug-in ran on the external database, in order.
    std::vector<std::string> m_statements;
};

}  // namespace hourlytest
