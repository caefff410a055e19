// Levels of both sides of a structure, re-exported together: one statement
// for the row's two levels. A side whose cached level is null stays as it is
// in the external row (an INSERT leaves it null): that row goes out through
// the real-time writer's forms of the one side it has.
#include "core/sql_text.h"
#include "localcache/cached_readings.h"
#include "localcache/save_his_data.h"
#include "odbc/literal.h"
#include "reexport/level_export.h"
#include "sl323/ext_db_exec.h"
#include "sl323/ext_db_probe.h"
#include "sl323/row_statements.h"

namespace {

// The first text of each form has one more %s, for the owner before the table name; the other
// placeholders must stay the same in both. An update takes the levels before the station code and
// time, an insert after them.
constexpr StatementForm kPumpBothUpdate{
    "UPDATE %s.ST_PUMP_R SET PPUPZ=%g, PPDWZ=%g WHERE STCD='%s' AND TM={ts '%s'}",
    "UPDATE ST_PUMP_R SET PPUPZ=%g, PPDWZ=%g WHERE STCD='%s' AND TM={ts '%s'}",
};
// FLAG stands between the levels and the key here but last in the insert form, so the two need
// different argument orders.
constexpr StatementForm kPumpBothUpdateWithFlag{
    "UPDATE %s.ST_PUMP_R SET PPUPZ=%g, PPDWZ=%g, FLAG=%d WHERE STCD='%s' AND TM={ts '%s'}",
    "UPDATE ST_PUMP_R SET PPUPZ=%g, PPDWZ=%g, FLAG=%d WHERE STCD='%s' AND TM={ts '%s'}",
};
// Inserts write three decimals, so 3.27 becomes 3.270, where the %g of the updates gives 3.27.
constexpr StatementForm kPumpBothInsert{
    "INSERT INTO %s.ST_PUMP_R (STCD,TM,PPUPZ,PPDWZ) VALUES ('%s',{ts '%s'},%4.3f,%4.3f)",
    "INSERT INTO ST_PUMP_R (STCD,TM,PPUPZ,PPDWZ) VALUES ('%s',{ts '%s'},%4.3f,%4.3f)",
};
constexpr StatementForm kPumpBothInsertWithFlag{
    "INSERT INTO %s.ST_PUMP_R (STCD,TM,PPUPZ,PPDWZ,FLAG) VALUES ('%s',{ts '%s'},%4.3f,%4.3f,%d)",
    "INSERT INTO ST_PUMP_R (STCD,TM,PPUPZ,PPDWZ,FLAG) VALUES ('%s',{ts '%s'},%4.3f,%4.3f,%d)",
};

constexpr StatementForm kSluiceBothUpdate{
    "UPDATE %s.ST_WAS_R SET UPZ=%g, DWZ=%g WHERE STCD='%s' AND TM={ts '%s'}",
    "UPDATE ST_WAS_R SET UPZ=%g, DWZ=%g WHERE STCD='%s' AND TM={ts '%s'}",
};
constexpr StatementForm kSluiceBothUpdateWithFlag{
    "UPDATE %s.ST_WAS_R SET UPZ=%g, DWZ=%g, FLAG=%d WHERE STCD='%s' AND TM={ts '%s'}",
    "UPDATE ST_WAS_R SET UPZ=%g, DWZ=%g, FLAG=%d WHERE STCD='%s' AND TM={ts '%s'}",
};
constexpr StatementForm kSluiceBothInsert{
    "INSERT INTO %s.ST_WAS_R (STCD,TM,UPZ,DWZ) VALUES ('%s',{ts '%s'},%4.3f,%4.3f)",
    "INSERT INTO ST_WAS_R (STCD,TM,UPZ,DWZ) VALUES ('%s',{ts '%s'},%4.3f,%4.3f)",
};
constexpr StatementForm kSluiceBothInsertWithFlag{
    "INSERT INTO %s.ST_WAS_R (STCD,TM,UPZ,DWZ,FLAG) VALUES ('%s',{ts '%s'},%4.3f,%4.3f,%d)",
    "INSERT INTO ST_WAS_R (STCD,TM,UPZ,DWZ,FLAG) VALUES ('%s',{ts '%s'},%4.3f,%4.3f,%d)",
};

// The re-export's forms of one two-sided table beside the real-time
// writer's one-side forms.
struct BothSides {
    // The members are references, so whatever is bound here must outlive the struct; the statement
    // forms above do, being constants of namespace scope.
    const TwoSidedTable& table;
    const char* readForm;
    const StatementForm& update;
    const StatementForm& updateWithFlag;
    const StatementForm& insert;
    const StatementForm& insertWithFlag;
};

const BothSides kPumpSides{kPumpTable,      kReadPumpRows,          kPumpBothUpdate, kPumpBothUpdateWithFlag,
                           kPumpBothInsert, kPumpBothInsertWithFlag};
const BothSides kSluiceSides{kSluiceTable,      kReadSluiceRows,          kSluiceBothUpdate, kSluiceBothUpdateWithFlag,
                             kSluiceBothInsert, kSluiceBothInsertWithFlag};

// The arguments follow the placeholders of the update forms: levels, then the flag if there is
// one, then code and time. A change to a form's order has to be made here too.
std::string BothUpdate(const ExportScope& scope, const BothSides& sides, const CDateTime& time, double up, double down)
{
    const std::string key = odbc::SqlLiteralBody(scope.Code());
    const std::string timeText = TimeText(time);
    // FLAG may be named only where the external table has the column, since a statement naming an
    // unknown column is refused as a whole.
    if (HasFlagColumn(scope.settings.databaseType()))
        return FormatForOwner(scope.settings.preName, sides.updateWithFlag, up, down, kExportFlag, key.c_str(),
                              timeText.c_str());
    return FormatForOwner(scope.settings.preName, sides.update, up, down, key.c_str(), timeText.c_str());
}

// Same choice of form as in BothUpdate, but code and time come first and the flag last, as in the
// VALUES list.
std::string BothInsert(const ExportScope& scope, const BothSides& sides, const CDateTime& time, double up, double down)
{
    const std::string key = odbc::SqlLiteralBody(scope.Code());
    const std::string timeText = TimeText(time);
    if (HasFlagColumn(scope.settings.databaseType()))
        return FormatForOwner(scope.settings.preName, sides.insertWithFlag, key.c_str(), timeText.c_str(), up, down,
                              kExportFlag);
    return FormatForOwner(scope.settings.preName, sides.insert, key.c_str(), timeText.c_str(), up, down);
}

// Sends a row with a single level through the real-time writer's statements, which name just that
// side's column. The flag is handed over whatever the database type; no form is chosen here.
std::string OneSide(const ExportScope& scope, const ColumnForms& column, bool exists, const CDateTime& time,
                    float level)
{
    if (exists) return SideLevelUpdateStatement(scope.settings, column, scope.Code(), time, level, kExportFlag);
    return SideLevelInsertStatement(scope.settings, column, scope.Code(), time, level, kExportFlag);
}

// At least one level must be present, which WriteSidesRow ensures: with both null the first test
// would dereference the empty upstream level. Once both tests are passed, both levels are known to
// be there.
std::string SidesStatement(const ExportScope& scope, const BothSides& sides, const CachedRow& row, bool exists)
{
    if (!row.second) return OneSide(scope, sides.table.upstream, exists, row.time, *row.first);
    if (!row.first) return OneSide(scope, sides.table.downstream, exists, row.time, *row.second);
    if (exists) return BothUpdate(scope, sides, row.time, *row.first, *row.second);
    return BothInsert(scope, sides, row.time, *row.first, *row.second);
}

StoreResult WriteSidesRow(const ExportScope& scope, const BothSides& sides, const CachedRow& row)
{
    // A row without any level has nothing to send and counts as done, so it neither reaches the
    // external database nor spoils the result of the station-day.
    if (!row.first && !row.second) return StoreResult::Done();
    StoreResult result = ExtDBRecordExists(scope.Code(), row.time, sides.table.name);
    // Taken before Then() below brings the statement's outcome into the same result. Only a done
    // check selects the update; any other answer leads to the insert.
    const bool exists = result.done();
    return result.Then(ExecExtDBSQL(SidesStatement(scope, sides, row, exists)));
}

// Starts from the result of the cache read and adds each row's, so a miss in one row does not keep
// the following rows from being tried.
StoreResult ExportSides(const ExportScope& scope, const BothSides& sides)
{
    const StoreRead<std::vector<CachedRow>> rows =
        ReadCachedRows(scope.station, sides.readForm, scope.day.start, scope.day.end);
    StoreResult result = rows.result;
    for (const CachedRow& row : rows.value) {
        // Asked before each row, so a stop never falls between a row's existence check and its
        // statement. The rows already sent stay in the station-day's transaction, which ExportData
        // still commits.
        if (scope.GivenUp()) return result;
        result.Then(WriteSidesRow(scope, sides, row));
    }
    return result;
}

}  // namespace

// Reached for each RTU type other than reservoir and river, so a sluice station passes through
// here as well, before ExportSluice.
StoreResult ExportPump(const ExportScope& scope)
{
    return ExportSides(scope, kPumpSides);
}

StoreResult ExportSluice(const ExportScope& scope)
{
    return ExportSides(scope, kSluiceSides);
}
