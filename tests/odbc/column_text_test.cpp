// A column read as text: whole at any length, NULL told from an empty text.
#include "odbc/column_text.h"

#include <optional>
#include <string>
#include <vector>

#include "odbc/connection.h"
#include "odbc/literal.h"
#include "tests/odbc/odbc_fixture.h"

namespace odbctest {
namespace {

using Value = std::optional<std::string>;

class ColumnTextTest : public EngineTest {
protected:
    // Stores the values under ascending ids, then reads column T back in
    // that order through the toolkit, each row as `read` takes it.
    template <typename Read>
    auto RoundTrip(const std::vector<Value>& values, Read read)
    {
        for (size_t i = 0; i < values.size(); ++i) {
            const std::string value = values[i] ? odbc::SqlLiteral(*values[i]) : "NULL";
            EXPECT_TRUE(Db().Sql().Exec("INSERT INTO " + Scratch() + " (ID,T) VALUES (" + std::to_string(i) + "," +
                                        value + ")"));
        }
        odbc::Connection connection;
        Open(connection);
        odbc::Statement statement = connection.Borrow();
        std::vector<decltype(read(statement.handle()))> rows;
        EXPECT_TRUE(statement.Execute("SELECT T FROM " + Scratch() + " ORDER BY ID").exactlySuccess());
        while (statement.Fetch().successOrInfo()) rows.push_back(read(statement.handle()));
        return rows;
    }

    std::vector<Value> TextRoundTrip(const std::vector<Value>& values)
    {
        return RoundTrip(values, [](SQLHSTMT statement) { return odbc::ColumnText(statement, 1); });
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
    const std::vector<Value> values = {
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
    EXPECT_EQ(TextRoundTrip(values), values);
}

// UTF-8 characters cut between two pieces come out whole.
TEST_P(ColumnTextTest, CharactersSplitBetweenPiecesComeOutWhole)
{
    const std::vector<Value> values = {Repeated("水位", 200), "a" + Repeated("雨量", 300)};
    EXPECT_EQ(TextRoundTrip(values), values);
}

TEST_P(ColumnTextTest, AColumnAsANumberIsItsLeadingDecimalDigits)
{
    const std::vector<Value> values = {"42", "-7", "  17x", "abc", std::nullopt, ""};
    const std::vector<int> read = RoundTrip(values, [](SQLHSTMT statement) { return odbc::ColumnInt(statement, 1); });
    EXPECT_EQ(read, (std::vector<int>{42, -7, 17, 0, 0, 0}));
}

ODBC_ENGINES(ColumnTextTest);

}  // namespace
}  // namespace odbctest
