// The statement forms of the external rows. The real-time writers send them,
// and the re-export of cached rows sends the very same, so each form lives
// here once.
#pragma once

#include "core/domain_types.h"
#include "core/sql_text.h"

// ---- ST_PPTN_R: five-minute and interval rainfall --------------------------

// One blank, five tabs and two blanks before VALUES.
inline constexpr StatementForm kRainfallInsert{
    "INSERT INTO %s.ST_PPTN_R (STCD,TM,DRP,INTV) \t\t\t\t\t  VALUES ('%s',{ts '%s'},%4.1f,'%s')",
    "INSERT INTO ST_PPTN_R (STCD,TM,DRP,INTV) \t\t\t\t\t  VALUES ('%s',{ts '%s'},%4.1f,'%s')",
};
inline constexpr StatementForm kRainfallUpdate{
    "UPDATE %s.ST_PPTN_R SET DRP=%g, INTV='%s' WHERE STCD='%s' AND TM={ts '%s'}",
    "UPDATE ST_PPTN_R SET DRP=%g, INTV='%s' WHERE STCD='%s' AND TM={ts '%s'}",
};
// With database type 2 the hourly row shares STCD and TM with the five-minute
// row at each full hour: the five-minute update must leave the hourly row be.
inline constexpr const char* kFiveMinuteRowCondition = " AND INTV=0.05";

// Zero hours and five minutes in the layout of kIntervalFormat, not a decimal fraction of an hour.
// It has to stay numerically equal to the 0.05 in kFiveMinuteRowCondition, or the restricted
// update would no longer find rows stored with this interval.
inline constexpr const char* kFiveMinuteInterval = "0.05";
// The same layout with zero hours and zero minutes.
inline constexpr const char* kNoInterval = "0.00";
// Hours and minutes components of the gap between two readings.
inline constexpr const char* kIntervalFormat = "%d.%02d";

// ---- ST_RSVR_R and ST_RIVER_R: levels with their trend -----------------------

inline constexpr StatementForm kReservoirInsertWithFlag{
    "INSERT INTO %s.ST_RSVR_R (STCD,TM,RZ,RWPTN,FLAG) VALUES ('%s',{ts '%s'},%4.3f,%d,%d)",
    "INSERT INTO ST_RSVR_R (STCD,TM,RZ,RWPTN,FLAG) VALUES ('%s',{ts '%s'},%4.3f,%d,%d)",
};
// Takes one argument fewer than the form with FLAG; the first four values keep their order, so
// only the trailing flag is left out.
inline constexpr StatementForm kReservoirInsert{
    "INSERT INTO %s.ST_RSVR_R (STCD,TM,RZ,RWPTN) VALUES ('%s',{ts '%s'},%4.3f,%d)",
    "INSERT INTO ST_RSVR_R (STCD,TM,RZ,RWPTN) VALUES ('%s',{ts '%s'},%4.3f,%d)",
};
// Value, trend and flag come before the key and time here, the reverse of the insert. %g writes
// six significant digits and drops trailing zeros: 12.500 becomes 12.5, and 1234.567 becomes
// 1234.57.
inline constexpr StatementForm kReservoirUpdateWithFlag{
    "UPDATE %s.ST_RSVR_R SET RZ=%g, RWPTN=%d, FLAG=%d WHERE STCD='%s' AND TM={ts '%s'}",
    "UPDATE ST_RSVR_R SET RZ=%g, RWPTN=%d, FLAG=%d WHERE STCD='%s' AND TM={ts '%s'}",
};
// Leaves FLAG out of the SET list, for tables that lack the column.
inline constexpr StatementForm kReservoirUpdate{
    "UPDATE %s.ST_RSVR_R SET RZ=%g, RWPTN=%d WHERE STCD='%s' AND TM={ts '%s'}",
    "UPDATE ST_RSVR_R SET RZ=%g, RWPTN=%d WHERE STCD='%s' AND TM={ts '%s'}",
};

// Placeholders match the reservoir form in number, order and type; only the table and column names
// differ. That is what lets one function fill either table through LevelTable, so a change of
// placeholders here must be made in the reservoir form as well.
inline constexpr StatementForm kRiverInsertWithFlag{
    "INSERT INTO %s.ST_RIVER_R (STCD,TM,Z,WPTN,FLAG) VALUES ('%s',{ts '%s'},%4.3f,%d,%d)",
    "INSERT INTO ST_RIVER_R (STCD,TM,Z,WPTN,FLAG) VALUES ('%s',{ts '%s'},%4.3f,%d,%d)",
};
// Must keep the placeholder order of kReservoirInsert.
inline constexpr StatementForm kRiverInsert{
    "INSERT INTO %s.ST_RIVER_R (STCD,TM,Z,WPTN) VALUES ('%s',{ts '%s'},%4.3f,%d)",
    "INSERT INTO ST_RIVER_R (STCD,TM,Z,WPTN) VALUES ('%s',{ts '%s'},%4.3f,%d)",
};
// Must keep the placeholder order of kReservoirUpdateWithFlag.
inline constexpr StatementForm kRiverUpdateWithFlag{
    "UPDATE %s.ST_RIVER_R SET Z=%g, WPTN=%d, FLAG=%d WHERE STCD='%s' AND TM={ts '%s'}",
    "UPDATE ST_RIVER_R SET Z=%g, WPTN=%d, FLAG=%d WHERE STCD='%s' AND TM={ts '%s'}",
};
// Must keep the placeholder order of kReservoirUpdate.
inline constexpr StatementForm kRiverUpdate{
    "UPDATE %s.ST_RIVER_R SET Z=%g, WPTN=%d WHERE STCD='%s' AND TM={ts '%s'}",
    "UPDATE ST_RIVER_R SET Z=%g, WPTN=%d WHERE STCD='%s' AND TM={ts '%s'}",
};

// The forms of one level table.
struct LevelTable {
    // The statement builders do not read this name: the table is spelled out inside each form, so
    // changing it here does not redirect the statements.
    const char* name;
    // References, not copies: the forms bound here must live as long as the table does, which the
    // namespace-scope constants do.
    const StatementForm& insertWithFlag;
    const StatementForm& insert;
    const StatementForm& updateWithFlag;
    const StatementForm& update;
};

// The four forms are matched by position and share one type, so a swapped pair would compile and
// send the wrong statement. Keep the order insert with flag, insert, update with flag, update.
inline constexpr LevelTable kReservoirTable{table::kReservoir, kReservoirInsertWithFlag, kReservoirInsert,
                                            kReservoirUpdateWithFlag, kReservoirUpdate};
inline constexpr LevelTable kRiverTable{table::kRiver, kRiverInsertWithFlag, kRiverInsert, kRiverUpdateWithFlag,
                                        kRiverUpdate};

// ---- ST_PUMP_R and ST_WAS_R: one level of either side ------------------------

inline constexpr StatementForm kPumpUpInsertWithFlag{
    "INSERT INTO %s.ST_PUMP_R (STCD,TM,PPUPZ,FLAG) VALUES ('%s',{ts '%s'},%4.3f,%d)",
    "INSERT INTO ST_PUMP_R (STCD,TM,PPUPZ,FLAG) VALUES ('%s',{ts '%s'},%4.3f,%d)",
};
// Names only the upstream column, so a row created by it carries no downstream level from this
// statement.
inline constexpr StatementForm kPumpUpInsert{
    "INSERT INTO %s.ST_PUMP_R (STCD,TM,PPUPZ) VALUES ('%s',{ts '%s'},%4.3f)",
    "INSERT INTO ST_PUMP_R (STCD,TM,PPUPZ) VALUES ('%s',{ts '%s'},%4.3f)",
};
// The downstream counterpart has the same placeholders as the upstream form, so the caller's
// arguments fit whichever column was chosen.
inline constexpr StatementForm kPumpDownInsertWithFlag{
    "INSERT INTO %s.ST_PUMP_R (STCD,TM,PPDWZ,FLAG) VALUES ('%s',{ts '%s'},%4.3f,%d)",
    "INSERT INTO ST_PUMP_R (STCD,TM,PPDWZ,FLAG) VALUES ('%s',{ts '%s'},%4.3f,%d)",
};
inline constexpr StatementForm kPumpDownInsert{
    "INSERT INTO %s.ST_PUMP_R (STCD,TM,PPDWZ) VALUES ('%s',{ts '%s'},%4.3f)",
    "INSERT INTO ST_PUMP_R (STCD,TM,PPDWZ) VALUES ('%s',{ts '%s'},%4.3f)",
};
// Sets one side only and leaves the other side's level in the row as it was. FLAG, however, is one
// column for the whole row, so the side written last decides it. Unlike the reservoir and river
// updates, the level is rounded to three decimals: 12.3456 becomes 12.346.
inline constexpr StatementForm kPumpUpUpdateWithFlag{
    "UPDATE %s.ST_PUMP_R SET PPUPZ=%4.3f, FLAG=%d WHERE STCD = '%s' AND TM = {ts '%s'}",
    "UPDATE ST_PUMP_R SET PPUPZ=%4.3f, FLAG=%d WHERE STCD = '%s' AND TM = {ts '%s'}",
};
// Touches nothing but the upstream level of the row.
inline constexpr StatementForm kPumpUpUpdate{
    "UPDATE %s.ST_PUMP_R SET PPUPZ=%4.3f WHERE STCD = '%s' AND TM = {ts '%s'}",
    "UPDATE ST_PUMP_R SET PPUPZ=%4.3f WHERE STCD = '%s' AND TM = {ts '%s'}",
};
inline constexpr StatementForm kPumpDownUpdateWithFlag{
    "UPDATE %s.ST_PUMP_R SET PPDWZ=%4.3f, FLAG=%d WHERE STCD = '%s' AND TM = {ts '%s'}",
    "UPDATE ST_PUMP_R SET PPDWZ=%4.3f, FLAG=%d WHERE STCD = '%s' AND TM = {ts '%s'}",
};
inline constexpr StatementForm kPumpDownUpdate{
    "UPDATE %s.ST_PUMP_R SET PPDWZ=%4.3f WHERE STCD = '%s' AND TM = {ts '%s'}",
    "UPDATE ST_PUMP_R SET PPDWZ=%4.3f WHERE STCD = '%s' AND TM = {ts '%s'}",
};

// The sluice forms repeat the pump forms placeholder for placeholder, with UPZ and DWZ in place of
// PPUPZ and PPDWZ, so the same builders serve both tables.
inline constexpr StatementForm kSluiceUpInsertWithFlag{
    "INSERT INTO %s.ST_WAS_R (STCD,TM,UPZ,FLAG) VALUES ('%s',{ts '%s'},%4.3f,%d)",
    "INSERT INTO ST_WAS_R (STCD,TM,UPZ,FLAG) VALUES ('%s',{ts '%s'},%4.3f,%d)",
};
inline constexpr StatementForm kSluiceUpInsert{
    "INSERT INTO %s.ST_WAS_R (STCD,TM,UPZ) VALUES ('%s',{ts '%s'},%4.3f)",
    "INSERT INTO ST_WAS_R (STCD,TM,UPZ) VALUES ('%s',{ts '%s'},%4.3f)",
};
inline constexpr StatementForm kSluiceDownInsertWithFlag{
    "INSERT INTO %s.ST_WAS_R (STCD,TM,DWZ,FLAG) VALUES ('%s',{ts '%s'},%4.3f,%d)",
    "INSERT INTO ST_WAS_R (STCD,TM,DWZ,FLAG) VALUES ('%s',{ts '%s'},%4.3f,%d)",
};
inline constexpr StatementForm kSluiceDownInsert{
    "INSERT INTO %s.ST_WAS_R (STCD,TM,DWZ) VALUES ('%s',{ts '%s'},%4.3f)",
    "INSERT INTO ST_WAS_R (STCD,TM,DWZ) VALUES ('%s',{ts '%s'},%4.3f)",
};
// As with the pumps, both sides share the row's single FLAG.
inline constexpr StatementForm kSluiceUpUpdateWithFlag{
    "UPDATE %s.ST_WAS_R SET UPZ=%4.3f, FLAG=%d WHERE STCD = '%s' AND TM = {ts '%s'}",
    "UPDATE ST_WAS_R SET UPZ=%4.3f, FLAG=%d WHERE STCD = '%s' AND TM = {ts '%s'}",
};
inline constexpr StatementForm kSluiceUpUpdate{
    "UPDATE %s.ST_WAS_R SET UPZ=%4.3f WHERE STCD = '%s' AND TM = {ts '%s'}",
    "UPDATE ST_WAS_R SET UPZ=%4.3f WHERE STCD = '%s' AND TM = {ts '%s'}",
};
inline constexpr StatementForm kSluiceDownUpdateWithFlag{
    "UPDATE %s.ST_WAS_R SET DWZ=%4.3f, FLAG=%d WHERE STCD = '%s' AND TM = {ts '%s'}",
    "UPDATE ST_WAS_R SET DWZ=%4.3f, FLAG=%d WHERE STCD = '%s' AND TM = {ts '%s'}",
};
inline constexpr StatementForm kSluiceDownUpdate{
    "UPDATE %s.ST_WAS_R SET DWZ=%4.3f WHERE STCD = '%s' AND TM = {ts '%s'}",
    "UPDATE ST_WAS_R SET DWZ=%4.3f WHERE STCD = '%s' AND TM = {ts '%s'}",
};

// The forms of one level column.
struct ColumnForms {
    // Same four roles and order as in LevelTable, but without a table name, because two of these
    // sets belong to one table.
    const StatementForm& insertWithFlag;
    const StatementForm& insert;
    const StatementForm& updateWithFlag;
    const StatementForm& update;
};

// A table of levels on both sides of a structure: the upstream column takes
// the upstream data type, the downstream column every other.
struct TwoSidedTable {
    const char* name;
    // The only data type compared; the downstream type is not stored.
    int upstreamDataType;
    ColumnForms upstream;
    ColumnForms downstream;

    // Returns a reference into this table, valid while the table lives. The data type is not
    // checked against the table, so the caller must have chosen the right table first: a sluice
    // type asked of kPumpTable would yield the pump's downstream column.
    const ColumnForms& ColumnOf(int dataType) const { return dataType == upstreamDataType ? upstream : downstream; }
};

// The first braced set is the upstream one and the second the downstream one. Both have the same
// type, so the compiler would not notice them exchanged.
inline constexpr TwoSidedTable kPumpTable{
    table::kPump,
    kDataPumpUpstream,
    {kPumpUpInsertWithFlag, kPumpUpInsert, kPumpUpUpdateWithFlag, kPumpUpUpdate},
    {kPumpDownInsertWithFlag, kPumpDownInsert, kPumpDownUpdateWithFlag, kPumpDownUpdate},
};
inline constexpr TwoSidedTable kSluiceTable{
    table::kSluice,
    kDataSluiceUpstream,
    {kSluiceUpInsertWithFlag, kSluiceUpInsert, kSluiceUpUpdateWithFlag, kSluiceUpUpdate},
    {kSluiceDownInsertWithFlag, kSluiceDownInsert, kSluiceDownUpdateWithFlag, kSluiceDownUpdate},
};

// ---- ST_V_R ------------------------------------------------------------------

inline constexpr StatementForm kFactVInsert{
    "INSERT INTO %s.ST_V_R (STCD,TM,FACTV) VALUES ('%s',{ts '%s'},%4.3f)",
    "INSERT INTO ST_V_R (STCD,TM,FACTV) VALUES ('%s',{ts '%s'},%4.3f)",
};
// Neither form of this table has a FLAG variant, so the database type plays no part in the choice.
// The value comes first here and third in the insert.
inline constexpr StatementForm kFactVUpdate{
    "UPDATE %s.ST_V_R SET FACTV=%g WHERE STCD='%s' AND TM={ts '%s'}",
    "UPDATE ST_V_R SET FACTV=%g WHERE STCD='%s' AND TM={ts '%s'}",
};
