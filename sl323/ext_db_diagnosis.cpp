/*
 * Turns the diagnostics of a failed connect or statement into a cause, a subject, a sentence on
 * what is wrong and a sentence on what to change. The two entry points test SQLSTATEs, native
 * codes and message phrases in a fixed order, from the specific to the general, and hand over to
 * one function per cause that builds the text. For a statement, the table and station code are cut
 * out of its SQL text, the missing column out of the driver's message. A failure that matches no
 * test gives an empty diagnosis, which converts to false. Nothing is kept between calls.
 */
#include "sl323/ext_db_diagnosis.h"

#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <iterator>
#include <utility>
#include <vector>

#include "core/data_source_text.h"
#include "core/settings_review.h"
#include "core/sql_text.h"
#include "odbc/configuration.h"
#include "sl323/ext_db_schema.h"

namespace {

// SQLSTATEs of the driver manager, the ODBC standard and PostgreSQL.
constexpr const char* kDataSourceNotFound = "IM002";
// The driver manager's answer to a data source name longer than ODBC allows.
constexpr const char* kBadLength = "HY090";
// DriverNotLoaded() answers this state as well as the general 01000, which counts only together
// with the message kCannotOpenLibrary.
constexpr const char* kDriverNotLoaded = "IM003";
constexpr const char* kGeneralWarning = "01000";
// A class, the first two characters of a SQLSTATE: compare it with StateClass(), since HasState()
// wants all five characters and would not match it.
constexpr const char* kConnectionClass = "08";
constexpr const char* kLoginTimeout = "HYT00";
constexpr const char* kTimeout = "HYT01";
constexpr const char* kBadAuthorization = "28000";
constexpr const char* kBadPassword = "28P01";
// Missing tables and columns have two states each: the ODBC one and PostgreSQL's own. Both must be
// tested, or the same mistake goes undiagnosed on one of the servers.
constexpr const char* kNoTable = "42S02";
constexpr const char* kNoTablePostgres = "42P01";
constexpr const char* kNoColumn = "42S22";
constexpr const char* kNoColumnPostgres = "42703";
constexpr const char* kRightTruncation = "22001";
// PostgreSQL's refusals of a value for a column's type: an expression of
// another type, and a text that the type cannot read.
constexpr const char* kDatatypeMismatch = "42804";
constexpr const char* kInvalidTextRepresentation = "22P02";
// MariaDB's in strict mode, its error numbers (Connector/ODBC gives them the
// general SQLSTATEs 01000, 22007 and 22008): a value cut to fit the column
// (an enumeration, a number into an integer), a time or date that the
// column's type cannot read, a text that is no number.
constexpr SQLINTEGER kMariadbTypeRefusals[] = {
    1265,  // WARN_DATA_TRUNCATED
    1292,  // ER_TRUNCATED_WRONG_VALUE
    1366,  // ER_TRUNCATED_WRONG_VALUE_FOR_FIELD
};

// Connector/ODBC's refused connects, its native codes (under HY000, and
// 42000 for the database): the server not reached (nothing listens, no such
// host, the connection gone during the handshake), and a database that the
// server lacks.
constexpr SQLINTEGER kMariadbServerNotReached[] = {
    2002,  // CR_CONNECTION_ERROR
    2003,  // CR_CONN_HOST_ERROR
    2005,  // CR_UNKNOWN_HOST
    2006,  // CR_SERVER_GONE_ERROR
    2013,  // CR_SERVER_LOST
};
// Apart from the codes above because the server did answer. ServerNotReached() accepts both lists,
// and Unreachable() then tells them apart.
constexpr SQLINTEGER kMariadbUnknownDatabase[] = {1049};

// What the drivers say in their messages where the SQLSTATE is a general one
// (the SQLite driver gives HY000 for everything, psqlODBC 08001 for every
// refused connect).
constexpr const char* kCannotOpenLibrary = "Can't open lib";
constexpr const char* kLoginMessages[] = {"password authentication failed", "no password supplied",
                                          "authentication failed", "role \""};
// Tested together with kDoesNotExist: neither phrase alone says that the database is missing, as a
// role can "not exist" too.
constexpr const char* kMissingDatabaseMessage = "database \"";
constexpr const char* kDoesNotExist = "does not exist";
constexpr const char* kNoTableMessage = "no such table";
// The blank at the end of each phrase counts: ColumnOf() starts reading the name right after the
// phrase, and a name that began with a blank would be cut to nothing.
constexpr const char* kNoColumnMessages[] = {"no such column: ", "has no column named "};
constexpr const char* kPostgresColumnMessage = "column \"";
// MariaDB: "Unknown column 'FLAG' in 'INSERT INTO'".
constexpr const char* kMariadbColumnMessage = "Unknown column '";

constexpr const char* kSystemFolderVariable = "ODBCSYSINI";
constexpr const char* kUserListVariable = "ODBCINI";
constexpr const char* kExportWhere =
    " for the folder of the deployment's ODBC lists in whatever starts the host (README: ODBC configuration), or ";
constexpr const char* kCommentNote = " (a ';' inside a value belongs to it: write comments on lines of their own)";
// In upper case because DataSourceLabel() searches an upper-case copy of the text, so that "pwd="
// and "Pwd=" are found as well.
constexpr const char* kPasswordAttribute = "PWD=";
// The keys that name a data source's server: psqlODBC's, Connector/ODBC's.
constexpr const char* kServerKey = "Servername";
constexpr const char* kMariadbServerKey = "Server";
constexpr const char* kHiddenValue = "...";
constexpr const char* kStationColumnName = "STCD";
// Ends with the opening quote, so the position after it is where LiteralAt() has to start.
constexpr const char* kValuesLiteral = "VALUES ('";
constexpr const char* kFlagColumn = "FLAG";

// A failure can carry several diagnostic records, and the telling state need not be in the first,
// so one match in any record is enough. States are compared whole.
bool HasState(const odbc::Status& status, std::initializer_list<const char*> states)
{
    for (const odbc::DiagnosticRecord& record : status.records()) {
        for (const char* state : states) {
            if (record.state == state) return true;
        }
    }
    return false;
}

bool StateClass(const odbc::Status& status, const char* stateClass)
{
    return std::any_of(status.records().begin(), status.records().end(),
                       [&](const odbc::DiagnosticRecord& record) { return record.state.starts_with(stateClass); });
}

// Each message is closed with a line break, the last one too. DriverNotLoaded() and ColumnOf()
// rely on it as the end of what they cut out, so that text of the next record does not run into
// it.
std::string Messages(const odbc::Status& status)
{
    std::string text;
    for (const odbc::DiagnosticRecord& record : status.records()) text += record.message + "\n";
    return text;
}

bool Says(const std::string& messages, const char* phrase)
{
    return messages.find(phrase) != std::string::npos;
}

// Works byte by byte and keeps the length, so an offset found in the result is valid in the
// original text; DataSourceLabel() and StatementTable() depend on that. The lambda takes unsigned
// char because std::toupper is undefined for negative values, which bytes above 127 can be as
// plain char.
std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// The file to name in a fix. A source found in no list gets the system list's path, so that the
// advice still points at a file.
std::string DataSourceFile(const std::string& sourceName)
{
    const odbc::DataSourceEntry entry = odbc::FindDataSource(sourceName);
    return entry.scope == odbc::DataSourceScope::none ? odbc::CurrentConfigurationFiles().systemDataSources
                                                      : entry.file;
}

// "ODBCSYSINI and ODBCINI are not set", "ODBCINI is not set"; empty when
// both are set.
std::string UnsetListVariables(const odbc::ConfigurationFiles& files)
{
    if (!files.systemFolderFromEnvironment && !files.userDataSourcesFromEnvironment)
        return std::string(kSystemFolderVariable) + " and " + kUserListVariable + " are not set";
    if (!files.systemFolderFromEnvironment) return std::string(kSystemFolderVariable) + " is not set";
    if (!files.userDataSourcesFromEnvironment) return std::string(kUserListVariable) + " is not set";
    return {};
}

// Call it only when UnsetListVariables() is not empty: with both variables set it would still name
// ODBCINI.
std::string ListVariablesToExport(const odbc::ConfigurationFiles& files)
{
    if (!files.systemFolderFromEnvironment && !files.userDataSourcesFromEnvironment)
        return std::string(kSystemFolderVariable) + " and " + kUserListVariable;
    return files.systemFolderFromEnvironment ? kUserListVariable : kSystemFolderVariable;
}

// Subject, what and fix are three strings in a row, in the order of the struct's fields; the
// compiler does not notice two that are swapped.
ExtFailureDiagnosis Diagnosis(ExtFailureCause cause, std::string subject, std::string what, std::string fix)
{
    return {cause, std::move(subject), std::move(what), std::move(fix)};
}

}  // namespace

// Reached for the state IM002, which stands for an unknown name as well as for a missing driver.
// The three cases are told apart here: a connection string, a name that the lists hold (so its
// driver is at fault), and a name that they lack.
ExtFailureDiagnosis DiagnoseUnknownDataSource(const SettingsValues& settings)
{
    const odbc::ConfigurationFiles files = odbc::CurrentConfigurationFiles();
    const std::string label = DataSourceLabel(settings.sourceName);
    // An '=' marks a connection string. It is not looked up as a name in the lists, so what is
    // left to blame is the driver it names.
    if (settings.sourceName.find('=') != std::string::npos)
        return Diagnosis(ExtFailureCause::driverMissing, settings.sourceName,
                         "the driver of the connection string " + label + " is not in " + files.drivers,
                         "name a driver of " + files.drivers + " in it");
    const odbc::DataSourceEntry entry = odbc::FindDataSource(settings.sourceName);
    if (entry.scope != odbc::DataSourceScope::none)
        return Diagnosis(ExtFailureCause::driverMissing, settings.sourceName,
                         "data source " + label + " names the driver " + Quoted(entry.driver) + ", which " +
                             files.drivers + " does not list",
                         "add the driver to " + files.drivers + " (odbcinst.ini beside odbc.ini in ODBCSYSINI)");
    std::string fix = "set [DATABASE] SOURCENAME in SL323.ini to a data source of " + files.systemDataSources;
    // Both lists can be the same file, which is then named once.
    if (files.userDataSources != files.systemDataSources) fix += " or " + files.userDataSources;
    if (LooksCommented(settings.sourceName)) fix += kCommentNote;
    std::string what = "no ODBC data source is named " + label;
    // Without the variables unixODBC reads the machine's and the user's own
    // lists, which a deployment's data source is seldom in: the variables
    // are the likelier cause, and named first.
    if (const std::string unset = UnsetListVariables(files); !unset.empty()) {
        what += " in " + files.systemDataSources + " or " + files.userDataSources + " (" + unset + ")";
        // The export goes in front of the advice built so far: kExportWhere ends in "or ", so the
        // sentence reads "export ODBCINI for the folder ..., or set [DATABASE] SOURCENAME ...".
        fix = "export " + ListVariablesToExport(files) + kExportWhere + fix;
    }
    return Diagnosis(ExtFailureCause::unknownDataSource, settings.sourceName, what, fix);
}

namespace {

// Adds the driver manager's own words from "Can't open lib" to the end of that line, since they
// name the library. With the state IM003 and no such phrase the sentence goes without them.
ExtFailureDiagnosis DriverNotLoaded(const SettingsValues& settings, const std::string& messages)
{
    const std::string label = DataSourceLabel(settings.sourceName);
    std::string what = "the driver of data source " + label + " does not load";
    const size_t at = messages.find(kCannotOpenLibrary);
    if (at != std::string::npos) what += " (" + messages.substr(at, messages.find('\n', at) - at) + ")";
    return Diagnosis(ExtFailureCause::driverNotLoaded, settings.sourceName, what,
                     "correct the driver's library in " + odbc::CurrentConfigurationFiles().drivers);
}

// The states are asked first, the phrases after them, for drivers that report a refused login
// under a general state.
bool LoginRefused(const odbc::Status& status, const std::string& messages)
{
    if (HasState(status, {kBadAuthorization, kBadPassword})) return true;
    return std::any_of(std::begin(kLoginMessages), std::end(kLoginMessages),
                       [&](const char* phrase) { return Says(messages, phrase); });
}

// The subject joins data source and user with a line break, so a changed USER is a new subject and
// its hint is given again, while the same login failing repeatedly is not.
ExtFailureDiagnosis Login(const SettingsValues& settings)
{
    const std::string user = settings.user.empty() ? std::string("(none: USER is empty)") : Quoted(settings.user);
    return Diagnosis(ExtFailureCause::loginRefused, settings.sourceName + "\n" + settings.user,
                     "the database refused the login of user " + user,
                     "set [DATABASE] USER and PASSWORD in SL323.ini to a login of the database");
}

// The key of the data source (or connection string) that names its server.
std::string ServerKey(const std::string& sourceName)
{
    // A key that is present with an empty value counts as absent. Server is named only when
    // Servername is absent and Server is there; with neither, the advice falls back to Servername.
    const auto has = [&](const char* key) { return !SourceKeyValue(sourceName, key).empty(); };
    return !has(kServerKey) && has(kMariadbServerKey) ? kMariadbServerKey : kServerKey;
}

// Takes in the unknown database too, although that server answered, because Unreachable() handles
// both. Dropping that code here would leave MariaDB's error 1049 without a diagnosis.
bool ServerNotReached(const odbc::Status& status)
{
    return StateClass(status, kConnectionClass) || HasState(status, {kLoginTimeout, kTimeout}) ||
           status.HasNativeError(kMariadbServerNotReached) || status.HasNativeError(kMariadbUnknownDatabase);
}

ExtFailureDiagnosis Unreachable(const SettingsValues& settings, const odbc::Status& status, const std::string& messages)
{
    const std::string label = DataSourceLabel(settings.sourceName);
    const std::string file = DataSourceFile(settings.sourceName);
    // The missing database is looked for first: PostgreSQL's comes as a message under a connection
    // state, MariaDB's as a native code. What remains counts as a server that does not answer.
    if ((Says(messages, kMissingDatabaseMessage) && Says(messages, kDoesNotExist)) ||
        status.HasNativeError(kMariadbUnknownDatabase))
        return Diagnosis(ExtFailureCause::databaseMissing, settings.sourceName,
                         "the server of data source " + label + " has no such database",
                         "correct the Database of the data source in " + file);
    return Diagnosis(
        ExtFailureCause::serverUnreachable, settings.sourceName,
        "the server of data source " + label + " does not answer",
        "start it, or correct " + ServerKey(settings.sourceName) + " and Port of the data source in " + file);
}

// "TYPE=1 writes it", "TYPE=0, 1 and 2 write it"
std::string TypesText(const std::vector<int>& types)
{
    // Expects at least one type; the callers check for an empty list first.
    std::string text = "TYPE=";
    for (size_t i = 0; i < types.size(); ++i) {
        // The last number is joined with " and ", those before it with commas: for {0, 1, 2} the
        // separators are ", " at i = 1 and " and " at i = 2, where i + 1 equals the size.
        if (i > 0) text += i + 1 == types.size() ? " and " : ", ";
        text += std::to_string(types[i]);
    }
    return text + (types.size() == 1 ? " writes it" : " write it");
}

// Cuts at the last point, so "WDS.ST_PPTN_R" becomes "ST_PPTN_R". The schema is asked by this bare
// upper-case name, whatever PRENAME put in front.
std::string BareTable(const std::string& table)
{
    const size_t point = table.rfind('.');
    return Upper(point == std::string::npos ? table : table.substr(point + 1));
}

// Returns the name in upper case, which the comparison with kFlagColumn needs, as PostgreSQL
// reports unquoted names in lower case. Empty when no phrase fits; DiagnoseMissingColumn() then
// words its text without a name.
std::string ColumnOf(const std::string& messages)
{
    for (const char* phrase : kNoColumnMessages) {
        const size_t at = messages.find(phrase);
        if (at == std::string::npos) continue;
        const size_t start = at + std::string(phrase).size();
        // These phrases put no quotes around the name, so it ends at a blank, a line break or a
        // bracket: "has no column named FLAG (1)" gives FLAG.
        const size_t end = messages.find_first_of(" \n(", start);
        return Upper(messages.substr(start, end - start));
    }
    for (const auto& [phrase, quote] :
         {std::pair{kPostgresColumnMessage, '"'}, std::pair{kMariadbColumnMessage, '\''}}) {
        const size_t at = messages.find(phrase);
        if (at == std::string::npos) continue;
        const size_t start = at + std::string(phrase).size();
        const size_t end = messages.find(quote, start);
        // Without a closing quote the message is cut off and the name unreliable, so it counts as
        // not named.
        const std::string column = end == std::string::npos ? std::string() : messages.substr(start, end - start);
        // Drops a table or alias in front of the name: "t.flag" gives FLAG.
        return Upper(column.substr(column.rfind('.') == std::string::npos ? 0 : column.rfind('.') + 1));
    }
    return {};
}

// Leaves out the PostgreSQL and MariaDB phrases on purpose: those servers have states of their own
// for this, and PostgreSQL writes column "..." in type refusals too, which would then pass for a
// missing column.
bool SaysNoColumn(const std::string& messages)
{
    return std::any_of(std::begin(kNoColumnMessages), std::end(kNoColumnMessages),
                       [&](const char* phrase) { return Says(messages, phrase); });
}

// The literal that starts at `start` (just after its opening quote), with
// doubled quotes made single again.
std::string LiteralAt(const std::string& text, size_t start)
{
    std::string value;
    for (size_t i = start; i < text.size(); ++i) {
        if (text[i] != '\'') {
            value += text[i];
            continue;
        }
        // Two quotes in a row are one quote of the value, and the second is skipped: A''B', read
        // from the A, gives A'B. A single quote ends the literal; so does the end of the text.
        if (i + 1 < text.size() && text[i + 1] == '\'') {
            value += '\'';
            ++i;
            continue;
        }
        break;
    }
    return value;
}

}  // namespace

ExtFailureDiagnosis DiagnoseMissingTable(const std::string& table, const SettingsValues& settings)
{
    // The bare name is for the lookup; the message and the subject keep the table as the caller
    // gave it, with its owner prefix.
    const std::vector<int> types = TypesNaming(BareTable(table), "");
    const std::string what = "the external database has no table " + table;
    // A table that not every type writes points at TYPE, one that all write
    // at the owner prefix.
    if (!types.empty() && types.size() < 3)
        return Diagnosis(ExtFailureCause::missingTable, table, what,
                         "set [DATABASE] TYPE in SL323.ini to the layout of the database (now " +
                             std::to_string(settings.type) + "; " + TypesText(types) + "), or create the table");
    return Diagnosis(ExtFailureCause::missingTable, table, what,
                     "set [DATABASE] PRENAME in SL323.ini to the schema or owner that holds the tables (now " +
                         Quoted(settings.preName) + "; empty for plain names), or create them");
}

ExtFailureDiagnosis DiagnoseMissingColumn(const std::string& table, const std::string& column,
                                          const SettingsValues& settings)
{
    const std::vector<int> types = TypesNaming(BareTable(table), column);
    // Opens a bracket that stays open while the parts below are added; it is closed where the
    // advice to add the column follows. With one fitting type the middle reads "(now 0; TYPE=1
    // writes it".
    std::string fix =
        "set [DATABASE] TYPE in SL323.ini to the layout of the database (now " + std::to_string(settings.type);
    if (!types.empty() && types.size() < 3) fix += "; " + TypesText(types);
    if (column == kFlagColumn) fix += " into the level tables";
    fix += "), or add the column";
    const std::string what = column.empty()
                                 ? "table " + table + " of the external database lacks a column that it is written with"
                                 : "table " + table + " of the external database has no column " + column;
    return Diagnosis(ExtFailureCause::missingColumn, table + "." + column, what, fix);
}

// The subject is the code alone, so a code that is too long for several tables is one subject. The
// length is given in characters, not bytes, to be comparable with the column's width.
ExtFailureDiagnosis DiagnoseCodeTooLong(const std::string& code, const std::string& table, int width)
{
    const std::string holds = width > 0 ? " holds (" + std::to_string(width) + ")" : " holds";
    return Diagnosis(ExtFailureCause::codeTooLong, code,
                     "station code " + Quoted(code) + " (" + std::to_string(CharacterCount(code)) +
                         " characters) is longer than the column STCD of " + table + holds,
                     "map its RTU to a code that fits (the table HUXTOSLID, through the plug-in's settings dialog)");
}

ExtFailureDiagnosis DiagnoseWrongColumnType(const std::string& table)
{
    return Diagnosis(ExtFailureCause::wrongColumnType, table,
                     "a column of " + table + " in the external database is of a type that does not take the value",
                     "give its columns the standard's types: sl323check names each column that differs, with the fix");
}

// The order matters. psqlODBC reports a refused login under a connection state as well, so the
// login has to be tested before ServerNotReached(), or a wrong password would read as a server
// that does not answer.
ExtFailureDiagnosis DiagnoseConnectFailure(const odbc::Status& status, const SettingsValues& settings)
{
    const std::string messages = Messages(status);
    // A name above ODBC's limit of SQL_MAX_DSN_LENGTH characters is refused with HY090 before any
    // list is searched. That state has other causes too, so it counts only for a plain name that
    // really is longer; a connection string may be.
    const bool tooLongForAName = settings.sourceName.find('=') == std::string::npos &&
                                 settings.sourceName.size() > SQL_MAX_DSN_LENGTH && HasState(status, {kBadLength});
    if (HasState(status, {kDataSourceNotFound}) || tooLongForAName) return DiagnoseUnknownDataSource(settings);
    if (HasState(status, {kDriverNotLoaded}) ||
        (HasState(status, {kGeneralWarning}) && Says(messages, kCannotOpenLibrary)))
        return DriverNotLoaded(settings, messages);
    if (LoginRefused(status, messages)) return Login(settings);
    if (ServerNotReached(status)) return Unreachable(settings, status, messages);
    // An empty diagnosis has the cause none and tests as false: callers must check it before they
    // use its text.
    return {};
}

ExtFailureDiagnosis DiagnoseStatementFailure(const odbc::Status& status, const std::string& statementText,
                                             const SettingsValues& settings)
{
    const std::string messages = Messages(status);
    if (HasState(status, {kNoTable, kNoTablePostgres}) || Says(messages, kNoTableMessage))
        return DiagnoseMissingTable(StatementTable(statementText), settings);
    if (HasState(status, {kNoColumn, kNoColumnPostgres}) || SaysNoColumn(messages))
        return DiagnoseMissingColumn(StatementTable(statementText), ColumnOf(messages), settings);
    // The width is passed as 0 because the refusal is not searched for one; the sentence then ends
    // at "holds" without a number.
    if (HasState(status, {kRightTruncation}))
        return DiagnoseCodeTooLong(StatementStationCode(statementText), StatementTable(statementText), 0);
    // PostgreSQL is recognised by its states, MariaDB by native codes, since its states for these
    // refusals are too general to go by.
    if (HasState(status, {kDatatypeMismatch, kInvalidTextRepresentation}) ||
        status.HasNativeError(kMariadbTypeRefusals))
        return DiagnoseWrongColumnType(StatementTable(statementText));
    return {};
}

std::string DataSourceLabel(const std::string& sourceName)
{
    std::string label = sourceName;
    const size_t valueOffset = std::string(kPasswordAttribute).size();
    // The upper-case copy is made anew for each search because the replacement changes the length
    // of the label. The search goes on behind the key just handled, so the loop moves forward and
    // ends.
    for (size_t at = Upper(label).find(kPasswordAttribute); at != std::string::npos;
         at = Upper(label).find(kPasswordAttribute, at + valueOffset)) {
        const size_t start = at + valueOffset;
        // The value runs to the next ';' or to the end: "DSN=a;PWD=xy;UID=b" has the key at 6, the
        // value from 10 to 12, and becomes "DSN=a;PWD=...;UID=b".
        const size_t end = label.find(';', start);
        label.replace(start, (end == std::string::npos ? label.size() : end) - start, kHiddenValue);
    }
    return Quoted(label);
}

std::string StatementTable(const std::string& statementText)
{
    const std::string upper = Upper(statementText);
    // The order decides for statements with several of these words: an INSERT that selects from
    // another table yields the table it writes, not the one behind FROM.
    for (const char* keyword : {"INSERT INTO ", "UPDATE ", " FROM "}) {
        const size_t at = upper.find(keyword);
        if (at == std::string::npos) continue;
        const size_t start = upper.find_first_not_of(' ', at + std::string(keyword).size());
        if (start == std::string::npos) continue;
        // Found in the upper-case copy, cut from the original, so the name keeps its spelling. In
        // "INSERT INTO WDS.ST_PPTN_R (STCD" the name starts at 12 and ends at the blank at 25.
        const size_t end = statementText.find_first_of(" \t(", start);
        return statementText.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    return {};
}

std::string StatementStationCode(const std::string& statementText)
{
    // "STCD='...'", with or without blanks around the '=' (the level writers
    // write both).
    for (size_t at = statementText.find(kStationColumnName); at != std::string::npos;
         at = statementText.find(kStationColumnName, at + 1)) {
        size_t next = statementText.find_first_not_of(' ', at + std::string(kStationColumnName).size());
        // An STCD without '=' is a mention in a column list or an ORDER BY; the search moves on to
        // the next one. The same happens below when no quote follows the '=', as in a comparison
        // of two columns.
        if (next == std::string::npos || statementText[next] != '=') continue;
        next = statementText.find_first_not_of(' ', next + 1);
        if (next != std::string::npos && statementText[next] == '\'') return LiteralAt(statementText, next + 1);
    }
    // An INSERT names STCD apart from its value, so the first quoted value is taken. This holds
    // for statements that write STCD as their first column: "(STCD, TM) VALUES ('00123', ..."
    // gives 00123.
    const size_t values = statementText.find(kValuesLiteral);
    if (values != std::string::npos) return LiteralAt(statementText, values + std::string(kValuesLiteral).size());
    return {};
}

// Counts the bytes that begin a character: in UTF-8 the following bytes have the form 10xxxxxx,
// which the mask 0xC0 reduces to 0x80. The three bytes C3 A9 31 make two characters.
size_t CharacterCount(const std::string& text)
{
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}
