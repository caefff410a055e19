// A column read as text: whole at any length, NULL told from an empty text.
#include <optional>
#include <string>
#include <vector>

#include "odbc/column_text.h"
#include "odbc/connection.h"
#include "odbc/literal.h"
#include "tests/odbc/odbc_fixture.h"

namespace odbctest {
namespace {

class ColumnTextTest : public EngineTest {
protected:
    // Stores the values under ascending ids and reads column T back in that
    // order.
    std::vector<std::optional<std::string>> RoundTrip(const std::vector<std::optional<std::string>>& values)
    {
        for (size_t i = 0; i < values.size(); ++i) {
            const std::string value = values[i] ? odbc::SqlLiteral(*values[i]) : "NULL";
            EXPECT_TRUE(Db().Sql().Exec("INSERT INTO " + Scratch() + " (ID,T) VALUES (" + std::to_string(i) + "," +
                                        value + ")"));
        }
        odbc::Connection connection;
        Open(connection);
        odbc::Statement statement = connection.Borrow();
        std::vector<std::optional<std::string>> read;
        if (!statement.Execute("SELECT T FROM " + Scratch() + " ORDER BY ID").clean()) return read;
        while (statement.Fetch().succeeded()) read.push_back(odbc::ColumnText(statement.handle(), 1));
        return read;
    }
};

std::string Repeated(const std::string& piece, size_t times)
{
    std::string text;
    for (size_t i = 0; i < times; ++i) text += piece;
    return text;
}

TEST_P(ColumnTextTest, EveryTextIsReadWholeAndNullIsNone)
{
    // Around the 256-byte pieces the column is read in, and far past them.
    const std::vector<std::optional<std::string>> values = {
        std::nullopt,
        std::string(),
        "x",
        std::string(254, 'a'),
        std::string(255, 'b'),
        std::string(256, 'c'),
        std::string(257, 'd'),
        Repeated("0123456789", 10000),
        "it's quoted",
    };
    EXPECT_EQ(RoundTrip(values), values);
}

// UTF-8 characters cut between two pieces come out whole.
TEST_P(ColumnTextTest, CharactersSplitBetweenPiecesComeOutWhole)
{
    const std::vector<std::optional<std::string>> values = {Repeated("水位", 200), "a" + Repeated("雨量", 300)};
    EXPECT_EQ(RoundTrip(values), values);
}

TEST_P(ColumnTextTest, AColumnAsANumberIsItsLeadingDecimalDigits)
{
    const std::vector<std::optional<std::string>> values = {"42", "-7", "  17x", "abc", std::nullopt, ""};
    const std::vector<int> expected = {42, -7, 17, 0, 0, 0};
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string value = values[i] ? odbc::SqlLiteral(*values[i]) : "NULL";
        ASSERT_TRUE(Db().Sql().Exec("INSERT INTO " + Scratch() + " (ID,T) VALUES (" + std::to_string(i) + "," +
                                    value + ")"));
    }
    odbc::Connection connection;
    Open(connection);
    odbc::Statement statement = connection.Borrow();
    ASSERT_TRUE(statement.Execute("SELECT T FROM " + Scratch() + " ORDER BY ID").clean());
    std::vector<int> read;
    while (statement.Fetch().succeeded()) read.push_back(odbc::ColumnInt(statement.handle(), 1));
    EXPECT_EQ(read, expected);
}

ODBC_ENGINES(ColumnTextTest);

}  // namespace
}  // namespace odbctest
