/*
 * Reads readings back from a station's cache as text columns and turns them into times and floats.
 * Each public read takes the Access lock, gets a statement from the station, executes a formatted
 * text and fetches rows; the outcome travels as a StoreResult beside the value, so callers must
 * look at the result first. No cached row, an unreachable cache and a failed statement stay
 * distinct outcomes.
 */
#include "localcache/cached_readings.h"

#include "core/decimal_text.h"
#include "core/domain_types.h"
#include "core/lost_connection.h"
#include "core/sql_text.h"
#include "host/huxbase.h"
#include "localcache/cached_time.h"
#include "localcache/save_his_data.h"
#include "odbc/access_lock.h"
#include "odbc/statement.h"

namespace {

constexpr const char* kUnreadableTimeIn = " in ";
constexpr const char* kNoLineEnd = "";
constexpr SQLULEN kOneRow = 1;

using ColumnTexts = std::vector<std::optional<std::string>>;

// Executes the text (Access lock held). A failure is logged as the prefix,
// the text and the line end, then the statement's diagnostics; one that
// ended the connection's work disconnects the station, so that its next
// statement reconnects. Anything but SQL_SUCCESS is not read.
StoreResult ExecuteForRows(CSaveHisData& station, odbc::Statement& statement, const std::string& text,
                           const char* lineEnd) REQUIRES(odbc::g_accessMutex)
{
    odbc::Status status = statement.Execute(text);
    // The diagnostics are read from the statement's handle, so they are logged before the station
    // may be disconnected. A status that is neither an error nor exact success skips this block
    // and is returned as failed without a log line.
    if (!status.notError()) {
        const SQLHDBC connection = station.Connection();
        WriteErrorInfo(kReadErrorPrefix + text + lineEnd);
        WriteSQLErrorInfo(connection, statement.handle());
        if (EndsTheConnection(status, EngineOf(connection))) station.CloseLocalDB();
    }
    if (!status.exactlySuccess()) return StoreResult::Failed(std::move(status));
    return StoreResult::Done(std::move(status));
}

// Done while there is a row; no such row at the end of the rows; failed
// when the fetch fails, which ends the rows too.
StoreResult FetchRow(odbc::Statement& statement)
{
    odbc::Status status = statement.Fetch();
    if (status.successOrInfo()) return StoreResult::Done(std::move(status));
    if (status.notError()) return StoreResult::NoRow();
    return StoreResult::Failed(std::move(status));
}

ColumnTexts RowTexts(const odbc::Statement& statement, SQLUSMALLINT columns)
{
    ColumnTexts texts;
    for (SQLUSMALLINT column = 1; column <= columns; ++column) texts.push_back(statement.ColumnText(column));
    return texts;
}

// By standard decimal conversion; an empty text gives 0, a null none.
std::optional<float> ValueOf(const ColumnTexts& texts, size_t index)
{
    // A missing column counts like a null one, so a row of two columns gives a CachedRow whose
    // second value is empty.
    if (index >= texts.size() || !texts[index]) return std::nullopt;
    return static_cast<float>(DecimalTextNumber(*texts[index]));
}

std::optional<CachedRow> RowOf(const ColumnTexts& texts, const std::string& statementText)
{
    // A null time becomes an empty text and takes the same path as any other text that has to
    // parse as a time.
    const std::string timeText = texts.empty() ? std::string() : texts[0].value_or(std::string());
    const std::optional<CDateTime> time = ParseDateTime(timeText);
    if (!time) {
        WriteErrorInfo(kUnreadableTimePrefix + timeText + kUnreadableTimeIn + statementText);
        return std::nullopt;
    }
    return CachedRow{*time, ValueOf(texts, 1), ValueOf(texts, 2)};
}

// The first row of the text, the statement limited to one row.
StoreRead<ColumnTexts> FirstRowBefore(CSaveHisData& station, const char* form, const CDateTime& time,
                                      SQLUSMALLINT columns)
{
    // The lock is held until the row has been copied into strings, so the caller can convert them
    // after the statement and the lock are gone.
    const odbc::AccessLock lock;
    CSaveHisData::LocalStatement statement = station.GetStatement();
    if (!statement) return {StoreResult::Unreachable()};
    statement.LimitRows(kOneRow);
    const std::string text = FormatSql(form, TimeText(time).c_str());
    StoreResult result = ExecuteForRows(station, statement, text, kPreviousRowErrorEnd);
    // Fetching happens only after a clean execute; otherwise the execute's own failure is what the
    // caller gets.
    if (result.done()) result = FetchRow(statement);
    if (!result.done()) return {result};
    return {result, RowTexts(statement, columns)};
}

const char* PreviousLevelForm(const std::string& levelTable)
{
    if (levelTable == table::kRiver) return kPreviousRiverLevel;
    if (levelTable == table::kReservoir) return kPreviousReservoirLevel;
    return nullptr;
}

}  // namespace

StoreRead<std::vector<CachedRow>> ReadCachedRows(CSaveHisData& station, const char* form, const CDateTime& start,
                                                 const CDateTime& end)
{
    StoreRead<std::vector<CachedRow>> rows;
    const odbc::AccessLock lock;
    CSaveHisData::LocalStatement statement = station.GetStatement();
    if (!statement) return {StoreResult::Unreachable()};
    const std::string text = FormatSql(form, TimeText(start).c_str(), TimeText(end).c_str());
    rows.result = ExecuteForRows(station, statement, text, kNoLineEnd);
    if (!rows.result.done()) return rows;
    // Taken from the statement rather than fixed, so forms with one or two value columns share
    // this reader; columns past the third are fetched but not used.
    const SQLSMALLINT columns = statement.ColumnCount();
    StoreResult fetched = FetchRow(statement);
    for (; fetched.done(); fetched = FetchRow(statement)) {
        // A row with an unreadable time is logged and left out, and reading goes on: of three rows
        // with a bad second one, two are returned and the result is still done.
        if (std::optional<CachedRow> row = RowOf(RowTexts(statement, columns), text)) rows.value.push_back(*row);
    }
    // Reaching the end of the rows leaves the result done, even with no rows at all. A failed
    // fetch replaces it, while the rows read before it stay in the value, so a filled vector alone
    // does not mean a complete read.
    if (fetched.failed()) rows.result = fetched;
    return rows;
}

StoreRead<float> GetPreviousLevel(CSaveHisData& station, const std::string& levelTable, const CDateTime& time)
{
    const char* form = PreviousLevelForm(levelTable);
    // A table that is neither the river nor the reservoir one has no form, and is answered as
    // having no row without touching the cache.
    if (!form) return {StoreResult::NoRow()};
    const StoreRead<ColumnTexts> row = FirstRowBefore(station, form, time, 1);
    if (!row.result.done()) return {row.result};
    const std::optional<float> value = ValueOf(row.value, 0);
    // Only the one row is looked at: when its level is null the answer is no row, and no earlier
    // level is searched for.
    if (!value) return {StoreResult::NoRow()};
    return {row.result, *value};
}

StoreRead<CachedRow> GetPreviousRainReading(CSaveHisData& station, const CDateTime& time)
{
    const StoreRead<ColumnTexts> row = FirstRowBefore(station, kPreviousRainReading, time, 2);
    if (!row.result.done()) return {row.result};
    // The statement text is formatted a second time only so that RowOf can name it when the time
    // is unreadable.
    const std::optional<CachedRow> reading = RowOf(row.value, FormatSql(kPreviousRainReading, TimeText(time).c_str()));
    if (!reading || !reading->first) return {StoreResult::NoRow()};
    return {row.result, *reading};
}
