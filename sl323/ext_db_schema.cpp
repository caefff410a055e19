/*
 * Lists the tables and columns that a database type calls for, and answers the reverse question of
 * which types name a given column. TypesNaming builds the list of each known type with
 * WrittenTables and searches it, so a column added there is found by both.
 */
#include "sl323/ext_db_schema.h"

#include <algorithm>

namespace {

constexpr const char* kStationColumn = "STCD";
constexpr const char* kTimeColumn = "TM";
// FLAG on the level rows of type 1; WTH on the hourly rows of type 2.
constexpr const char* kFlagColumn = "FLAG";
constexpr const char* kWeatherColumn = "WTH";
constexpr int kDatabaseTypes[] = {0, 1, 2};

WrittenTable Table(const char* name, std::vector<const char*> values, bool flag)
{
    std::vector<const char*> columns = {kStationColumn, kTimeColumn};
    columns.insert(columns.end(), values.begin(), values.end());
    if (flag) columns.push_back(kFlagColumn);
    return {name, std::move(columns)};
}

}  // namespace

std::vector<WrittenTable> WrittenTables(DatabaseType type)
{
    const bool flag = HasFlagColumn(type);
    std::vector<const char*> rainfall = {"DRP", "INTV"};
    // Types without hourly rows must not be held to a WTH column.
    if (HasHourlyRainfall(type)) rainfall.push_back(kWeatherColumn);
    std::vector<WrittenTable> tables = {
        {table::kStation, {kStationColumn}},           Table(table::kRainfall, rainfall, false),
        Table(table::kRiver, {"Z", "WPTN"}, flag),     Table(table::kReservoir, {"RZ", "RWPTN"}, flag),
        Table(table::kPump, {"PPUPZ", "PPDWZ"}, flag), Table(table::kSluice, {"UPZ", "DWZ"}, flag),
    };
    if (HasFactVTable(type)) tables.push_back(Table(table::kFactV, {"FACTV"}, false));
    return tables;
}

std::vector<int> TypesNaming(const std::string& tableName, const std::string& column)
{
    std::vector<int> types;
    for (const int type : kDatabaseTypes) {
        for (const WrittenTable& table : WrittenTables(DatabaseTypeOf(type))) {
            if (table.name != tableName) continue;
            // An empty column asks for the table alone. For the rainfall table, DRP gives {0, 1,
            // 2} and WTH gives {2}. The comparison is of text, not of pointers, since column is a
            // std::string.
            const bool named = column.empty() || std::any_of(table.columns.begin(), table.columns.end(),
                                                             [&](const char* c) { return c == column; });
            if (named) types.push_back(type);
        }
    }
    return types;
}
