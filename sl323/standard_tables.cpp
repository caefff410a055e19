/*
 * Builds the column layouts of the standard's tables for a database type and looks columns up in
 * them. Small helpers make single columns, the table builders put these together starting from the
 * shared key columns, and StandardTables chooses the tables and the parts that vary with the type.
 * FindStandardColumn keeps one set of layouts per type and searches it, while StandardTypeText
 * spells a column's type from its kind, size and scale.
 */
#include "sl323/standard_tables.h"

namespace {

StandardColumn Char(const char* name, int size)
{
    return {name, ColumnKind::fixedText, size};
}

StandardColumn Varchar(const char* name, int size)
{
    return {name, ColumnKind::variableText, size};
}

// Without a scale the number is whole: Numeric("STAZT", 4) is later spelled numeric(4).
StandardColumn Numeric(const char* name, int precision, int scale = 0)
{
    return {name, ColumnKind::decimal, precision, scale};
}

// Marks its own copy, so the column passed in keeps its flag and the caller has to use the result.
StandardColumn Key(StandardColumn column)
{
    column.key = true;
    return column;
}

// These shared columns are set at program start, so StandardTables must not be called from another
// file's static initialiser, which may run before them.
const StandardColumn kStationCode = Key(Char("STCD", 8));
const StandardColumn kTime = Key({"TM", ColumnKind::dateTime});
const StandardColumn kFlag = {"FLAG", ColumnKind::integer};

StandardTable StationTable()
{
    return {table::kStation,
            {kStationCode,
             Varchar("STNM", 30),
             Varchar("RVNM", 30),
             Varchar("HNNM", 30),
             Varchar("BSNM", 30),
             Numeric("LGTD", 10, 6),
             Numeric("LTTD", 10, 6),
             Varchar("STLC", 50),
             Char("ADDVCD", 6),
             Varchar("DTMNM", 16),
             Numeric("DTMEL", 7, 3),
             Numeric("DTPR", 7, 3),
             Char("STTP", 2),
             Char("FRGRD", 1),
             Char("ESSTYM", 6),
             Char("BGFRYM", 6),
             Varchar("ATCUNIT", 20),
             Varchar("ADMAUTH", 20),
             Varchar("LOCALITY", 10),
             Char("STBK", 1),
             Numeric("STAZT", 4),
             Numeric("DSTRVM", 6, 1),
             Numeric("DRNA", 7),
             Char("PHCD", 6),
             Char("USFL", 1),
             Varchar("COMMENTS", 200),
             {"MODITIME", ColumnKind::dateTime}}};
}

// INTV stays in fourth place either way and only its key flag changes. With the flag the key is
// STCD, TM and INTV, so that rows of different intervals can share a station and a time.
StandardTable RainfallTable(bool intervalInKey)
{
    StandardColumn interval = Numeric("INTV", 5, 2);
    if (intervalInKey) interval = Key(interval);
    return {table::kRainfall,
            {kStationCode, kTime, Numeric("DRP", 5, 1), interval, Numeric("PDR", 5, 2), Numeric("DYP", 5, 1),
             Char("WTH", 1)}};
}

// The order is fixed: the two key columns, the values as given, then FLAG at the end.
StandardTable TimeSeriesTable(const char* name, std::vector<StandardColumn> values, bool flag)
{
    StandardTable table{name, {kStationCode, kTime}};
    table.columns.insert(table.columns.end(), values.begin(), values.end());
    if (flag) table.columns.push_back(kFlag);
    return table;
}

}  // namespace

std::vector<StandardTable> StandardTables(DatabaseType type)
{
    const bool flag = HasFlagColumn(type);
    std::vector<StandardTable> tables = {
        StationTable(),
        RainfallTable(HasHourlyRainfall(type)),
        TimeSeriesTable(table::kRiver,
                        {Numeric("Z", 7, 3), Numeric("Q", 9, 3), Numeric("XSA", 9, 3), Numeric("XSAVV", 5, 3),
                         Numeric("XSMXV", 5, 3), Char("FLWCHRCD", 1), Char("WPTN", 1), Char("MSQMT", 1),
                         Char("MSAMT", 1), Char("MSVMT", 1)},
                        flag),
        TimeSeriesTable(
            table::kReservoir,
            {Numeric("RZ", 7, 3), Numeric("INQ", 9, 3), Numeric("W", 9, 3), Numeric("BLRZ", 7, 3), Numeric("OTQ", 9, 3),
             Char("RWCHRCD", 1), Char("RWPTN", 1), Numeric("INQDR", 5), Char("MSQMT", 1)},
            flag),
        TimeSeriesTable(table::kPump,
                        {Numeric("PPUPZ", 7, 3), Numeric("PPDWZ", 7, 3), Numeric("OMCN", 3), Numeric("OMPWR", 5),
                         Numeric("PMPQ", 9, 3), Char("PPWCHRCD", 1), Char("PPUPWPTN", 1), Char("PPDWWPTN", 1),
                         Char("MSQMT", 1), Char("PDCHCD", 1)},
                        flag),
        TimeSeriesTable(table::kSluice,
                        {Numeric("UPZ", 7, 3), Numeric("DWZ", 7, 3), Numeric("TGTQ", 9, 3), Char("SWCHRCD", 1),
                         Char("SUPWPTN", 1), Char("SDWWPTN", 1), Char("MSQMT", 1)},
                        flag),
    };
    // ST_V_R gets no FLAG, whatever the type gives the level tables above.
    if (HasFactVTable(type)) tables.push_back(TimeSeriesTable(table::kFactV, {Numeric("FACTV", 7, 3)}, false));
    return tables;
}

// Both names are compared as text, case included, and the table name is the bare one: with an
// owner prefix it finds nothing.
const StandardColumn* FindStandardColumn(DatabaseType type, const std::string& tableName, const std::string& column)
{
    // Built on the first call and kept until the program ends, so the pointers handed out stay
    // valid. The type's number is the index, which is why entry n has to be the layout of the type
    // numbered n.
    static const std::vector<StandardTable> layouts[] = {
        StandardTables(DatabaseTypeOf(0)), StandardTables(DatabaseTypeOf(1)), StandardTables(DatabaseTypeOf(2))};
    const int index = static_cast<int>(type);
    // A number cast to the type from outside 0 to 2 gives null instead of reading past the array.
    if (index < 0 || index > 2) return nullptr;
    for (const StandardTable& table : layouts[index]) {
        if (table.name != tableName) continue;
        for (const StandardColumn& standard : table.columns) {
            if (standard.name == column) return &standard;
        }
    }
    return nullptr;
}

std::string StandardTypeText(const StandardColumn& column)
{
    const std::string size = std::to_string(column.size);
    switch (column.kind) {
    case ColumnKind::fixedText:
        return "char(" + size + ")";
    case ColumnKind::variableText:
        return "varchar(" + size + ")";
    case ColumnKind::decimal:
        // Size 7 and scale 3 give numeric(7,3); a scale of 0 drops the comma and the second
        // number.
        return column.scale ? "numeric(" + size + "," + std::to_string(column.scale) + ")" : "numeric(" + size + ")";
    case ColumnKind::integer:
        return "integer";
    case ColumnKind::dateTime:
        return "datetime";
    }
    // Reached only by a value that is none of the enumerators. Having no default case lets a
    // compiler warn when a new kind is not handled above.
    return {};
}
