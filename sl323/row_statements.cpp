/*
 * Builds the text of a single INSERT or UPDATE for an external row; nothing here runs a statement.
 * Apart from RainIntervalText, the functions double the quotes in the station key, format the time
 * and pass both with the values and the owner prefix to FormatForOwner. Where a table has forms
 * with and without FLAG, the database type selects one. The forms are printf-style, so argument
 * order and types must follow the placeholders: inserts take key and time first, updates take them
 * last.
 */
#include "sl323/row_statements.h"

#include "odbc/literal.h"

std::string RainfallInsertStatement(const SettingsValues& settings, const std::string& stationKey,
                                    const CDateTime& time, float drp, const std::string& intv)
{
    // The temporary strings behind the c_str() calls live until the whole call has finished, so
    // the pointers stay valid while the text is formatted. Only the key is escaped; the interval
    // text goes between its quotes as given.
    return FormatForOwner(settings.preName, kRainfallInsert, odbc::SqlLiteralBody(stationKey).c_str(),
                          TimeText(time).c_str(), static_cast<double>(drp), intv.c_str());
}

std::string RainfallUpdateStatement(const SettingsValues& settings, const std::string& stationKey,
                                    const CDateTime& time, float drp, const std::string& intv)
{
    std::string text = FormatForOwner(settings.preName, kRainfallUpdate, static_cast<double>(drp), intv.c_str(),
                                      odbc::SqlLiteralBody(stationKey).c_str(), TimeText(time).c_str());
    // Appended after formatting, which works because the form ends with its WHERE clause: the text
    // then ends in "AND TM={ts '...'} AND INTV=0.05".
    if (HasHourlyRainfall(settings.databaseType())) text += kFiveMinuteRowCondition;
    return text;
}

std::string RainIntervalText(const CDateTimeSpan& gap)
{
    // The minutes are padded to two digits, so ten minutes give "0.10" and five give "0.05". A gap
    // of one day, one hour and five minutes gives "1.05", and seconds are dropped.
    return FormatSql(kIntervalFormat, gap.GetHours(), gap.GetMinutes());
}

std::string LevelInsertStatement(const SettingsValues& settings, const LevelTable& table, const std::string& stationKey,
                                 const CDateTime& time, float level, int trend, int flag)
{
    // Named strings keep the characters alive for whichever of the two calls below is taken.
    const std::string key = odbc::SqlLiteralBody(stationKey);
    const std::string timeText = TimeText(time);
    const double value = level;
    // Without the column the flag is ignored and the shorter form is used.
    if (HasFlagColumn(settings.databaseType()))
        return FormatForOwner(settings.preName, table.insertWithFlag, key.c_str(), timeText.c_str(), value, trend,
                              flag);
    return FormatForOwner(settings.preName, table.insert, key.c_str(), timeText.c_str(), value, trend);
}

std::string LevelUpdateStatement(const SettingsValues& settings, const LevelTable& table, const std::string& stationKey,
                                 const CDateTime& time, float level, int trend, int flag)
{
    const std::string key = odbc::SqlLiteralBody(stationKey);
    const std::string timeText = TimeText(time);
    const double value = level;
    // For level 12.5, trend 5, flag 1 and station 1204 the reservoir form yields "SET RZ=12.5,
    // RWPTN=5, FLAG=1 WHERE STCD='1204'" followed by the time condition.
    if (HasFlagColumn(settings.databaseType()))
        return FormatForOwner(settings.preName, table.updateWithFlag, value, trend, flag, key.c_str(),
                              timeText.c_str());
    return FormatForOwner(settings.preName, table.update, value, trend, key.c_str(), timeText.c_str());
}

std::string SideLevelInsertStatement(const SettingsValues& settings, const ColumnForms& column,
                                     const std::string& stationKey, const CDateTime& time, float level, int flag)
{
    const std::string key = odbc::SqlLiteralBody(stationKey);
    const std::string timeText = TimeText(time);
    const double value = level;
    // The column forms already fix the table and the side, so only the flag remains to be decided.
    if (HasFlagColumn(settings.databaseType()))
        return FormatForOwner(settings.preName, column.insertWithFlag, key.c_str(), timeText.c_str(), value, flag);
    return FormatForOwner(settings.preName, column.insert, key.c_str(), timeText.c_str(), value);
}

std::string SideLevelUpdateStatement(const SettingsValues& settings, const ColumnForms& column,
                                     const std::string& stationKey, const CDateTime& time, float level, int flag)
{
    const std::string key = odbc::SqlLiteralBody(stationKey);
    const std::string timeText = TimeText(time);
    const double value = level;
    // Here the flag sits between level and key, whereas the insert takes it last.
    if (HasFlagColumn(settings.databaseType()))
        return FormatForOwner(settings.preName, column.updateWithFlag, value, flag, key.c_str(), timeText.c_str());
    return FormatForOwner(settings.preName, column.update, value, key.c_str(), timeText.c_str());
}

std::string FactVInsertStatement(const SettingsValues& settings, const std::string& stationKey, const CDateTime& time,
                                 float value)
{
    return FormatForOwner(settings.preName, kFactVInsert, odbc::SqlLiteralBody(stationKey).c_str(),
                          TimeText(time).c_str(), static_cast<double>(value));
}

std::string FactVUpdateStatement(const SettingsValues& settings, const std::string& stationKey, const CDateTime& time,
                                 float value)
{
    // The value leads because SET precedes WHERE in the form.
    return FormatForOwner(settings.preName, kFactVUpdate, static_cast<double>(value),
                          odbc::SqlLiteralBody(stationKey).c_str(), TimeText(time).c_str());
}
