/*
 * Tests the external database over the plug-in's own connection and words each finding as a
 * CheckResult with its cause and fix. CheckLogin opens the connection and has to come first; the
 * other checks take its outcome as `connected` and report themselves as not checked without it.
 * Tables and columns are probed with statements that select no rows, so whether the statement runs
 * is the answer. Only the station codes are read as rows. The helpers that use the connection take
 * ExtDBLock themselves and give it back before they return.
 */
#include "check/database_checks.h"

#include <sqlext.h>

#include <algorithm>
#include <optional>

#include "base/mutex.h"
#include "check/column_type_fix.h"
#include "check/column_type_rule.h"
#include "check/connected_engine.h"
#include "check/found_column_type.h"
#include "core/host_connection.h"
#include "core/plugin_state.h"
#include "core/sql_text.h"
#include "sl323/ext_db.h"
#include "sl323/ext_db_diagnosis.h"
#include "sl323/ext_db_schema.h"
#include "sl323/standard_tables.h"

namespace {

constexpr const char* kLoginCheck = "login";
constexpr const char* kTableCheck = "table ";
constexpr const char* kStationsCheck = "stations";
constexpr const char* kWidthCheck = "STCD width";
constexpr const char* kNoLogin = "no login";

// Statements of the check's own: nothing is read but the layout and the
// station codes.
constexpr const char* kLayoutProbe = "SELECT * FROM %s WHERE 1=0";
constexpr const char* kColumnProbe = "SELECT %s FROM %s WHERE 1=0";
constexpr const char* kStationCodes = "SELECT STCD FROM %s";
constexpr const char* kStationColumn = "STCD";
constexpr size_t kCodesShown = 5;

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// With an empty PRENAME the table's name stands alone; otherwise "own" and "T" give "own.T".
std::string Prefixed(const std::string& preName, const std::string& table)
{
    return preName.empty() ? table : preName + "." + table;
}

// Seven items with `shown` at 5 give the first five and ", ..."; the default is larger than any
// list, so nothing is cut.
std::string Joined(const std::vector<std::string>& items, size_t shown = std::string::npos)
{
    std::string text;
    for (size_t i = 0; i < items.size() && i < shown; ++i) text += (i ? ", " : "") + items[i];
    if (items.size() > shown) text += ", ...";
    return text;
}

// False means that the statement did not run, whatever the reason; the callers take it as a
// missing table or column. The lock is declared before the statement, so the statement is
// destroyed while the lock is still held.
bool Runs(const std::string& text)
{
    LockGuard lock(ExtDBLock());
    odbc::Statement statement = GetExtDBStatement();
    return statement && statement.Execute(text).notError();
}

// The declared size of STCD in the table; none when it cannot be told.
std::optional<SQLULEN> StationColumnSize(const std::string& table)
{
    LockGuard lock(ExtDBLock());
    odbc::Statement statement = GetExtDBStatement();
    if (!statement || !statement.Execute(FormatSql(kColumnProbe, kStationColumn, table.c_str())).notError())
        return std::nullopt;
    // ODBC reports a column size of 0 when the size cannot be determined, so 0 is treated like a
    // failed call below and not as a width.
    SQLULEN size = 0;
    SQLSMALLINT type = 0, digits = 0, nullable = 0;
    if (!SQL_SUCCEEDED(SQLDescribeCol(statement.handle(), 1, nullptr, 0, nullptr, &type, &size, &digits, &nullable)) ||
        size == 0)
        return std::nullopt;
    return size;
}

// The types of the columns, as the driver describes the result of a
// statement that names them; none when it cannot be told.
std::optional<std::vector<FoundColumnType>> ColumnTypes(const std::string& preName, const WrittenTable& table,
                                                        const ConnectedEngine& engine)
{
    const std::vector<std::string> names(table.columns.begin(), table.columns.end());
    const std::string name = Prefixed(preName, table.name);
    LockGuard lock(ExtDBLock());
    odbc::Statement statement = GetExtDBStatement();
    // The columns are named instead of asking for *, so that result column i is names[i] whatever
    // the order in the table.
    if (!statement || !statement.Execute(FormatSql(kColumnProbe, Joined(names).c_str(), name.c_str())).notError())
        return std::nullopt;
    std::vector<FoundColumnType> types = DescribeResultColumns(statement.handle());
    // With another count the positions no longer pair types with names, so no type is told at all.
    if (types.size() != names.size()) return std::nullopt;
    for (size_t i = 0; i < names.size(); ++i) {
        // The catalog is asked on a statement of its own for each column, apart from the one that
        // described the result. Without such a statement the type stays as the result described
        // it.
        odbc::Statement catalog = GetExtDBStatement();
        if (catalog)
            AddDeclaredDigits(catalog.handle(), {preName, engine.ownerIsCatalog}, table.name, names[i], types[i]);
    }
    return types;
}

// Takes the lock for itself; TypesCheck calls it before ColumnTypes takes the same lock.
ConnectedEngine ExtEngine()
{
    LockGuard lock(ExtDBLock());
    return EngineOfConnection(ExtDBConnection());
}

std::optional<std::vector<std::string>> StationTableCodes(const std::string& table)
{
    LockGuard lock(ExtDBLock());
    odbc::Statement statement = GetExtDBStatement();
    if (!statement || !statement.Execute(FormatSql(kStationCodes, table.c_str())).notError()) return std::nullopt;
    std::vector<std::string> codes;
    while (statement.Fetch().successOrInfo()) {
        // A NULL code is read as an empty string. A code of blanks alone is emptied too:
        // find_last_not_of gives npos, and npos + 1 wraps to 0.
        std::string code = statement.ColumnText(1).value_or(std::string());
        // CHAR columns come padded with blanks.
        code.erase(code.find_last_not_of(' ') + 1);
        codes.push_back(code);
    }
    return codes;
}

// Called once the prefixed name has failed. If a prefix is set, the plain name is tried as well:
// when that one runs, the table exists and the prefix is what is wrong. Otherwise the general
// diagnosis of a missing table answers.
CheckResult MissingTable(const SettingsValues& settings, const WrittenTable& table, const std::string& name)
{
    const std::string check = kTableCheck + name;
    if (!settings.preName.empty() && Runs(FormatSql(kLayoutProbe, table.name)))
        return Fails(check, "the external database has no table " + name + ", but it has " + table.name,
                     "set [DATABASE] PRENAME= (empty) in SL323.ini, so that the plain table names are used");
    const ExtFailureDiagnosis diagnosis = DiagnoseMissingTable(name, settings);
    return Fails(check, diagnosis.what, diagnosis.fix);
}

// Every column that the statements write is of a type that takes it.
CheckResult TypesCheck(const SettingsValues& settings, const WrittenTable& table, const std::string& name)
{
    const std::string check = kTableCheck + name;
    const std::vector<std::string> columns(table.columns.begin(), table.columns.end());
    const ConnectedEngine engine = ExtEngine();
    const std::optional<std::vector<FoundColumnType>> types = ColumnTypes(settings.preName, table, engine);
    // Types that cannot be told are no failure: TableCheck has already seen each column answer a
    // probe, so the check holds and says what it does not know.
    if (!types) return Holds(check, "has " + Joined(columns) + " (the driver does not tell their types)");
    std::vector<std::string> described, causes;
    std::vector<const StandardColumn*> wrong;
    for (size_t i = 0; i < columns.size(); ++i) {
        const FoundColumnType& found = (*types)[i];
        described.push_back(columns[i] + " " + found.text);
        // Looked up by the plain table name, without the prefix. A column that the standard's
        // tables do not give is listed with its type but not judged.
        const StandardColumn* standard = FindStandardColumn(settings.databaseType(), table.name, columns[i]);
        if (!standard) continue;
        const std::string why = WhyTypeDoesNotServe(*standard, found);
        if (why.empty()) continue;
        // `wrong` and `causes` grow together, so every column handed to the fix is also explained
        // in the cause.
        wrong.push_back(standard);
        causes.push_back("column " + columns[i] + " is " + found.text + " where the standard has " +
                         StandardTypeText(*standard) + ": " + why);
    }
    if (wrong.empty()) return Holds(check, "has " + Joined(described));
    std::string cause;
    for (size_t i = 0; i < causes.size(); ++i) cause += (i ? "; " : "") + causes[i];
    // One fix covers all the wrong columns. It gets the prefixed name, so that a statement in it
    // addresses the table that was checked.
    return Fails(check, cause, ColumnTypeFix(engine.name, settings.type, name, wrong));
}

// Goes from coarse to fine: the table, then its columns, then their types. The first stage that
// fails decides, so a table gives one result, and types are looked at only when all the columns
// exist.
CheckResult TableCheck(const SettingsValues& settings, const WrittenTable& table)
{
    const std::string name = Prefixed(settings.preName, table.name);
    if (!Runs(FormatSql(kLayoutProbe, name.c_str()))) return MissingTable(settings, table, name);
    std::vector<std::string> present, missing;
    // Each column has a probe of its own: one statement naming them all would fail without telling
    // which are missing.
    for (const char* column : table.columns)
        (Runs(FormatSql(kColumnProbe, column, name.c_str())) ? present : missing).push_back(column);
    if (missing.empty()) return TypesCheck(settings, table, name);
    // The diagnosis is made for the first missing column; when more are missing, its cause is
    // replaced by one that lists them all.
    ExtFailureDiagnosis diagnosis = DiagnoseMissingColumn(name, missing.front(), settings);
    if (missing.size() > 1)
        diagnosis.what = "table " + name + " of the external database has no columns " + Joined(missing);
    return Fails(kTableCheck + name, diagnosis.what, diagnosis.fix);
}

}  // namespace

CheckResult CheckLogin(const SettingsValues& settings)
{
    const std::string label = DataSourceLabel(settings.sourceName);
    const StoreResult connect = OpenExtDB();
    if (connect.answered())
        return Holds(kLoginCheck,
                     "connected to " + label + " (" + EngineText(ExtEngine()) + ") as " +
                         (settings.user.empty() ? std::string("the driver's user") : Quoted(settings.user)));
    const odbc::Status& failure = connect.status();
    const ExtFailureDiagnosis diagnosis = DiagnoseConnectFailure(failure, settings);
    const std::string diagnostics = failure.DescribeRecords();
    // No diagnosis fits this failure, so the driver's own records are the whole cause. When one
    // fits, they follow it in parentheses.
    if (!diagnosis)
        return Fails(kLoginCheck, "cannot connect to " + label + " (" + diagnostics + ")",
                     "see the driver's message above");
    return Fails(kLoginCheck, diagnosis.what + " (" + diagnostics + ")", diagnosis.fix);
}

// Without a login each table still gets its result, marked as not checked, so the number of checks
// in a run does not depend on the connection.
std::vector<CheckResult> CheckTables(const SettingsValues& settings, bool connected)
{
    std::vector<CheckResult> results;
    for (const WrittenTable& table : WrittenTables(settings.databaseType())) {
        const std::string check = kTableCheck + Prefixed(settings.preName, table.name);
        results.push_back(connected ? TableCheck(settings, table) : NotChecked(check, kNoLogin));
    }
    return results;
}

CheckResult CheckStationTable(const SettingsValues& settings, bool connected, const std::set<std::string>& codes,
                              const std::string& codesSource)
{
    if (!connected) return NotChecked(kStationsCheck, kNoLogin);
    const std::string table = Prefixed(settings.preName, table::kStation);
    const std::optional<std::vector<std::string>> listed = StationTableCodes(table);
    if (!listed) return NotChecked(kStationsCheck, "table " + table + " cannot be read");
    // The table has been read by now, so having no codes to compare still holds and reports how
    // many stations it lists.
    if (codes.empty())
        return Holds(kStationsCheck, table + " lists " + std::to_string(listed->size()) +
                                         " stations; no code to look for: " + codesSource);
    std::vector<std::string> missing;
    for (const std::string& code : codes) {
        // The comparison is exact, case included; only the codes from the table have had their
        // trailing blanks removed.
        if (std::find(listed->begin(), listed->end(), code) == listed->end()) missing.push_back(code);
    }
    if (missing.empty())
        return Holds(kStationsCheck, table + " lists all " + std::to_string(codes.size()) +
                                         " codes that the plug-in writes under (" + codesSource + ")");
    return Fails(kStationsCheck,
                 table + " lacks " + std::to_string(missing.size()) + " of the " + std::to_string(codes.size()) +
                     " codes that the plug-in writes under (" + codesSource + "): " + Joined(missing, kCodesShown),
                 "add a row (STCD, STNM) for each to " + table +
                     ": the hourly rainfall (TYPE=2) and the re-export see only the stations listed there");
}

// Compares the longest code with the narrowest STCD, which settles every other pair. With codes of
// up to 10 characters and columns of 12 and 8, the 8 is kept and the check fails, naming that
// table.
CheckResult CheckCodeWidth(const SettingsValues& settings, bool connected, const std::set<std::string>& codes)
{
    if (!connected) return NotChecked(kWidthCheck, kNoLogin);
    if (codes.empty()) return Holds(kWidthCheck, "no code to measure");
    // The test for empty codes above keeps this dereference valid, since max_element of an empty
    // set returns end(). Lengths are compared by CharacterCount, not by size().
    const std::string longest = *std::max_element(
        codes.begin(), codes.end(), [](const auto& a, const auto& b) { return CharacterCount(a) < CharacterCount(b); });
    std::optional<SQLULEN> narrowest;
    std::string narrowestTable;
    for (const WrittenTable& table : WrittenTables(settings.databaseType())) {
        const std::string name = Prefixed(settings.preName, table.name);
        // A table that does not tell its width is passed over. Among equally narrow tables the
        // first stays, as only a smaller size replaces it.
        const std::optional<SQLULEN> size = StationColumnSize(name);
        if (size && (!narrowest || *size < *narrowest)) {
            narrowest = size;
            narrowestTable = name;
        }
    }
    if (!narrowest) return NotChecked(kWidthCheck, "no table tells the width of its STCD");
    const size_t length = CharacterCount(longest);
    // A code exactly as long as the column still fits.
    if (length > *narrowest) {
        const ExtFailureDiagnosis diagnosis =
            DiagnoseCodeTooLong(longest, narrowestTable, static_cast<int>(*narrowest));
        return Fails(kWidthCheck, diagnosis.what, diagnosis.fix);
    }
    return Holds(kWidthCheck, "the longest code, " + Quoted(longest) + " (" + std::to_string(length) +
                                  " characters), fits STCD of every table (" + std::to_string(*narrowest) +
                                  " or more)");
}
