// A column of the external database as its driver describes it in a
// result: the kind of value it keeps, read from the SQL type and the type
// name together, since the drivers differ. sqliteodbc gives the declared
// name ("boolean", "numeric"), a numeric(p,s) as a double without its
// scale and a decimal(p,s) as varchar; psqlODBC gives a boolean as varchar
// under the name "bool", and the digits of a numeric; Connector/ODBC gives
// MariaDB's boolean, a tinyint(1), as the whole number it is, and the
// digits of a decimal.
#pragma once

#include <sql.h>

#include <optional>
#include <string>
#include <vector>

enum class FoundKind {
    text,
    integer,
    decimal,
    doubleFloat,
    singleFloat,
    dateTime,
    date,
    time,
    boolean,
    other,
};

struct FoundColumnType {
    FoundKind kind = FoundKind::other;
    // As the database names it: "bool", "numeric(3,1)", "varchar(10)".
    std::string text;
    // The digits of a decimal, and those after the point, when told.
    std::optional<int> precision;
    std::optional<int> scale;
};

// The columns of the statement's result, in order; empty when the driver
// describes none.
std::vector<FoundColumnType> DescribeResultColumns(SQLHSTMT statement);

// Who owns a table, in the terms of the catalog functions: a schema
// (PostgreSQL's), or a catalog (MariaDB's database); an empty name for none.
struct TableOwner {
    std::string name;
    bool catalog = false;
};

// A decimal whose digits the result did not tell (sqliteodbc) takes them
// from the column in the catalog: its declared type ("numeric(3,1)"), or
// the digits that the driver counts for it. Asked on the statement.
void AddDeclaredDigits(SQLHSTMT statement, const TableOwner& owner, const std::string& table, const std::string& column,
                       FoundColumnType& found);
