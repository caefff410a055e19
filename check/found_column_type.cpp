/*
 * Works out what kind of value each column of an ODBC result keeps, and how many digits a decimal
 * has. DescribeResultColumns asks the driver for SQL type, type name, size and digits, and
 * Described turns them into a kind and a text. A decimal whose digits stay unknown there can then
 * go through AddDeclaredDigits, which looks the column up in the catalog and fills in the same
 * record. That second step runs SQLColumns on the statement it is given, so a cursor still open on
 * that statement must be closed first.
 */
#include "check/found_column_type.h"

#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

constexpr SQLSMALLINT kTypeNameSize = 128;
// SQLColumns: the columns of the SQL type, the type's name and its digits.
constexpr SQLUSMALLINT kCatalogDataType = 5;
constexpr SQLUSMALLINT kCatalogTypeName = 6;
constexpr SQLUSMALLINT kCatalogColumnSize = 7;
constexpr SQLUSMALLINT kCatalogDecimalDigits = 9;
// The suppressed set skips the name up to the parenthesis and is not counted in the result of
// sscanf: "numeric(3,1)" gives 2 with the values 3 and 1, while a bare "numeric" gives neither 2
// nor 1.
constexpr const char* kDigitsScan = "%*[^(](%d,%d)";
constexpr const char* kPrecisionScan = "%*[^(](%d)";
// Kept in lower case, because Described lowers the driver's name before it is compared with them.
const char* const kBooleanNames[] = {"bool", "boolean", "bit"};
const char* const kDecimalNames[] = {"numeric", "decimal"};

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

template <size_t N>
bool OneOf(const std::string& name, const char* const (&names)[N])
{
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

FoundKind KindOfSqlType(SQLSMALLINT type)
{
    switch (type) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
        return FoundKind::text;
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
        return FoundKind::integer;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        return FoundKind::decimal;
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return FoundKind::doubleFloat;
    case SQL_REAL:
        return FoundKind::singleFloat;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        return FoundKind::dateTime;
    case SQL_TYPE_DATE:
    case SQL_DATE:
        return FoundKind::date;
    case SQL_TYPE_TIME:
    case SQL_TIME:
        return FoundKind::time;
    case SQL_BIT:
        return FoundKind::boolean;
    default:
        return FoundKind::other;
    }
}

// The name decides where the SQL type misleads: a boolean reported as text,
// a decimal reported as text or as a double.
FoundKind KindOf(SQLSMALLINT type, const std::string& name)
{
    // The names are asked before the SQL type: a column reported as SQL_VARCHAR under the name
    // "bool" becomes a boolean here, where the type alone would make it text.
    if (OneOf(name, kBooleanNames)) return FoundKind::boolean;
    if (OneOf(name, kDecimalNames)) return FoundKind::decimal;
    return KindOfSqlType(type);
}

// Long text types are left out, so their size never becomes part of the column's text.
bool SizedText(SQLSMALLINT type)
{
    return type == SQL_CHAR || type == SQL_VARCHAR || type == SQL_WCHAR || type == SQL_WVARCHAR;
}

std::string TypeName(SQLHSTMT statement, SQLUSMALLINT column)
{
    SQLCHAR name[kTypeNameSize] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLColAttribute(statement, column, SQL_DESC_TYPE_NAME, name, sizeof name, &length, nullptr)))
        return {};
    return reinterpret_cast<const char*>(name);
}

// The kind is found from the lowered name, but the text keeps the name as the driver spells it. A
// SQL_NUMERIC "numeric" of size 3 with 1 digit becomes "numeric(3,1)", and a SQL_VARCHAR "varchar"
// of size 10 becomes "varchar(10)". A decimal reported as varchar gets no digits here, and its
// empty precision is what lets AddDeclaredDigits look further.
FoundColumnType Described(SQLSMALLINT type, const std::string& name, SQLULEN size, SQLSMALLINT digits)
{
    FoundColumnType found;
    found.kind = KindOf(type, Lower(name));
    found.text = name;
    // Only a driver that reports the type as numeric tells its digits.
    if (found.kind == FoundKind::decimal && (type == SQL_NUMERIC || type == SQL_DECIMAL) && size > 0) {
        found.precision = static_cast<int>(size);
        found.scale = digits;
        found.text += "(" + std::to_string(size) + "," + std::to_string(digits) + ")";
    } else if (found.kind == FoundKind::text && SizedText(type) && size > 0) {
        found.text += "(" + std::to_string(size) + ")";
    }
    return found;
}

SQLCHAR* Text(const std::string& text)
{
    // ODBC takes its input strings through pointers that are not const. The pointer is good only
    // as long as the string it came from lives unchanged.
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str()));
}

// A column as the catalog declares it: its type's name, and the digits
// that the driver counts for it.
struct DeclaredColumn {
    std::string typeName;
    SQLSMALLINT sqlType = 0;
    std::optional<int> size;
    std::optional<int> digits;
};

std::optional<int> CatalogNumber(SQLHSTMT statement, SQLUSMALLINT column)
{
    SQLINTEGER number = 0;
    SQLLEN length = 0;
    // A null value is fetched with success as well and shows only in the length, so without the
    // second test it would pass for the number 0.
    if (!SQL_SUCCEEDED(SQLGetData(statement, column, SQL_C_SLONG, &number, sizeof number, &length)) ||
        length == SQL_NULL_DATA)
        return std::nullopt;
    return number;
}

std::optional<DeclaredColumn> Declared(SQLHSTMT statement, const TableOwner& owner, const std::string& table,
                                       const std::string& column)
{
    const bool named = !owner.name.empty();
    // The owner narrows the search as a catalog or as a schema, never both; the one that does not
    // apply goes as a null pointer, which leaves it open.
    SQLCHAR* catalog = named && owner.catalog ? Text(owner.name) : nullptr;
    SQLCHAR* schema = named && !owner.catalog ? Text(owner.name) : nullptr;
    const SQLRETURN listed = SQLColumns(statement, catalog, catalog ? SQL_NTS : 0, schema, schema ? SQL_NTS : 0,
                                        Text(table), SQL_NTS, Text(column), SQL_NTS);
    // Just the first row of the catalog's answer is read, and no row at all counts as not
    // declared.
    if (!SQL_SUCCEEDED(listed) || !SQL_SUCCEEDED(SQLFetch(statement))) return std::nullopt;
    SQLCHAR name[kTypeNameSize] = {};
    SQLLEN length = 0;
    if (!SQL_SUCCEEDED(SQLGetData(statement, kCatalogTypeName, SQL_C_CHAR, name, sizeof name, &length)) ||
        length == SQL_NULL_DATA)
        return std::nullopt;
    DeclaredColumn declared;
    declared.typeName = reinterpret_cast<const char*>(name);
    // A type that cannot be read becomes 0, which is neither SQL_DECIMAL nor SQL_NUMERIC, so the
    // driver's counts are then not used.
    declared.sqlType = static_cast<SQLSMALLINT>(CatalogNumber(statement, kCatalogDataType).value_or(0));
    declared.size = CatalogNumber(statement, kCatalogColumnSize);
    declared.digits = CatalogNumber(statement, kCatalogDecimalDigits);
    return declared;
}

}  // namespace

void AddDeclaredDigits(SQLHSTMT statement, const TableOwner& owner, const std::string& table, const std::string& column,
                       FoundColumnType& found)
{
    // Digits that the result has already told are kept, and no catalog query is made for them.
    if (found.kind != FoundKind::decimal || found.precision) return;
    const std::optional<DeclaredColumn> declared = Declared(statement, owner, table, column);
    if (!declared) return;
    int precision = 0, scale = 0;
    // The declared name goes first, as it holds the digits as written. With "numeric(5)" the first
    // scan stops at 1 and the second one matches, which leaves the scale at 0.
    if (std::sscanf(declared->typeName.c_str(), kDigitsScan, &precision, &scale) == 2 ||
        std::sscanf(declared->typeName.c_str(), kPrecisionScan, &precision) == 1) {
        found.precision = precision;
        found.scale = scale;
        found.text = declared->typeName;
        return;
    }
    // Connector/ODBC names the bare type ("DECIMAL") and counts the digits
    // apart; sqliteodbc counts nothing that can be trusted there.
    const bool counted = declared->sqlType == SQL_DECIMAL || declared->sqlType == SQL_NUMERIC;
    if (!counted || !declared->size || *declared->size <= 0) return;
    found.precision = *declared->size;
    found.scale = declared->digits.value_or(0);
    // A bare "DECIMAL" with size 10 and 2 digits becomes "decimal(10,2)", the form that a declared
    // name with its digits has.
    found.text =
        Lower(declared->typeName) + "(" + std::to_string(*found.precision) + "," + std::to_string(*found.scale) + ")";
}

std::vector<FoundColumnType> DescribeResultColumns(SQLHSTMT statement)
{
    std::vector<FoundColumnType> columns;
    SQLSMALLINT count = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(statement, &count))) return columns;
    // ODBC counts result columns from 1, so column 1 lands at index 0 of the list.
    for (SQLUSMALLINT column = 1; column <= static_cast<SQLUSMALLINT>(count); ++column) {
        SQLSMALLINT type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        // One column that cannot be described empties the whole list, so that a list with entries
        // always matches the result column by column.
        if (!SQL_SUCCEEDED(SQLDescribeCol(statement, column, nullptr, 0, nullptr, &type, &size, &digits, &nullable)))
            return {};
        columns.push_back(Described(type, TypeName(statement, column), size, digits));
    }
    return columns;
}
