// A column of the external database as its driver describes it in a
// result: the kind of value it keeps, read from the SQL type and the type
// name together, since the drivers differ. sqliteodbc gives the declared
// name ("boolean", "numeric"), a numeric(p,s) as a double without its
// scale and a decimal(p,s) as varchar; psqlODBC gives a boolean as varchar
// under the name "bool", and the digits of a numeric.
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

// A decimal whose digits the result did not tell (sqliteodbc) takes them
// from the column's declared type in the catalog ("numeric(3,1)"), asked
// on the statement; `owner` empty for none.
void AddDeclaredDigits(SQLHSTMT statement, const std::string& owner, const std::string& table,
                       const std::string& column, FoundColumnType& found);
