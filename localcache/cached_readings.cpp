#include "localcache/cached_readings.h"

#include "core/decimal_text.h"
#include "core/domain_types.h"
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

// Reads of this thread that gave up rows they should have given: the
// station unreachable, a statement or a fetch that failed.
thread_local uint64_t t_failedReads = 0;

odbc::Statement ReadingStatement(CSaveHisData& station)
{
    odbc::Statement statement = station.GetStatement();
    if (!statement) ++t_failedReads;
    return statement;
}

// True while there is a row; a fetch that fails ends the rows too.
bool FetchRow(odbc::Statement& statement)
{
    const odbc::Status status = statement.Fetch();
    if (!status.notError()) ++t_failedReads;
    return status.successOrInfo();
}

// Executes the text (Access lock held). A failure is logged as the prefix,
// the text and the line end, then the statement's diagnostics, and the
// station is disconnected, so that its next statement reconnects.
bool ExecuteCleanly(CSaveHisData& station, odbc::Statement& statement, const std::string& text, const char* lineEnd)
{
    const odbc::Status status = statement.Execute(text);
    if (!status.exactlySuccess()) ++t_failedReads;
    if (!status.notError()) {
        WriteErrorInfo(kReadErrorPrefix + text + lineEnd);
        WriteSQLErrorInfo(station.Connection(), statement.handle());
        station.CloseLocalDB();
        return false;
    }
    return status.exactlySuccess();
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
    if (index >= texts.size() || !texts[index]) return std::nullopt;
    return static_cast<float>(DecimalTextNumber(*texts[index]));
}

std::optional<CachedRow> RowOf(const ColumnTexts& texts, const std::string& statementText)
{
    const std::string timeText = texts.empty() ? std::string() : texts[0].value_or(std::string());
    const std::optional<CDateTime> time = ParseDateTime(timeText);
    if (!time) {
        WriteErrorInfo(kUnreadableTimePrefix + timeText + kUnreadableTimeIn + statementText);
        return std::nullopt;
    }
    return CachedRow{*time, ValueOf(texts, 1), ValueOf(texts, 2)};
}

// The first row of the text, the statement limited to one row; none when
// there is none or the reading fails.
std::optional<ColumnTexts> FirstRowBefore(CSaveHisData& station, const char* form, const CDateTime& time,
                                          SQLUSMALLINT columns)
{
    const odbc::AccessLock lock;
    odbc::Statement statement = ReadingStatement(station);
    if (!statement) return std::nullopt;
    statement.LimitRows(kOneRow);
    const std::string text = FormatSql(form, TimeText(time).c_str());
    if (!ExecuteCleanly(station, statement, text, kPreviousRowErrorEnd) || !FetchRow(statement)) return std::nullopt;
    return RowTexts(statement, columns);
}

const char* PreviousLevelForm(const std::string& levelTable)
{
    if (levelTable == table::kRiver) return kPreviousRiverLevel;
    if (levelTable == table::kReservoir) return kPreviousReservoirLevel;
    return nullptr;
}

}  // namespace

std::vector<CachedRow> ReadCachedRows(CSaveHisData& station, const char* form, const CDateTime& start,
                                      const CDateTime& end)
{
    std::vector<CachedRow> rows;
    const odbc::AccessLock lock;
    odbc::Statement statement = ReadingStatement(station);
    if (!statement) return rows;
    const std::string text = FormatSql(form, TimeText(start).c_str(), TimeText(end).c_str());
    if (!ExecuteCleanly(station, statement, text, kNoLineEnd)) return rows;
    const SQLSMALLINT columns = statement.ColumnCount();
    while (FetchRow(statement)) {
        if (std::optional<CachedRow> row = RowOf(RowTexts(statement, columns), text)) rows.push_back(*row);
    }
    return rows;
}

bool GetPreviousLevel(CSaveHisData& station, const std::string& levelTable, const CDateTime& time, float& level)
{
    const char* form = PreviousLevelForm(levelTable);
    if (!form) return false;
    const std::optional<ColumnTexts> row = FirstRowBefore(station, form, time, 1);
    const std::optional<float> value = row ? ValueOf(*row, 0) : std::nullopt;
    if (!value) return false;
    level = *value;
    return true;
}

std::optional<CachedRow> GetPreviousRainReading(CSaveHisData& station, const CDateTime& time)
{
    const std::optional<ColumnTexts> row = FirstRowBefore(station, kPreviousRainReading, time, 2);
    if (!row) return std::nullopt;
    const std::optional<CachedRow> reading = RowOf(*row, FormatSql(kPreviousRainReading, TimeText(time).c_str()));
    if (!reading || !reading->first) return std::nullopt;
    return reading;
}

uint64_t CachedReadsFailedOnThisThread()
{
    return t_failedReads;
}
