// Text values spliced into statements: the literal keeps them whole and
// keeps them values.
#include "odbc/literal.h"

#include <string>
#include <vector>

#include "odbc/connection.h"
#include "tests/odbc/odbc_fixture.h"

namespace odbctest {
namespace {

TEST(Literal, EverySingleQuoteIsDoubled)
{
    struct Case {
        std::string value;
        std::string body;
    };
    // Two bare quotes become four in the body, and SqlLiteral's enclosing pair makes six; an empty
    // value leaves just that pair.
    const std::vector<Case> cases = {
        {"", ""},
        {"1204", "1204"},
        {"a'b", "a''b"},
        {"''", "''''"},
        {"'; DROP TABLE ST_PPTN_R; --", "''; DROP TABLE ST_PPTN_R; --"},
        {"水'位", "水''位"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(odbc::SqlLiteralBody(c.value), c.body);
        EXPECT_EQ(odbc::SqlLiteral(c.value), "'" + c.body + "'");
    }
}

class LiteralTest : public EngineTest {};

// Each value goes in under its index as ID, so ORDER BY ID gives the rows back in list order and
// one comparison checks them all.
TEST_P(LiteralTest, TheDatabaseReadsTheValueBackUnchanged)
{
    // The DELETE value would close its literal early if its quote stayed single; "end'" becomes
    // 'end''', its doubled quote right against the closing one.
    const std::vector<std::string> values = {"", "a'b", "''", "'; DELETE FROM " + Scratch() + "; --", "end'"};
    odbc::Connection connection;
    Open(connection);
    for (size_t i = 0; i < values.size(); ++i) {
        const odbc::Status status = connection.Execute("INSERT INTO " + Scratch() + " (ID,T) VALUES (" +
                                                       std::to_string(i) + "," + odbc::SqlLiteral(values[i]) + ")");
        EXPECT_TRUE(status.notError()) << status.ToString();
    }
    std::vector<huxtest::Row> expected;
    for (const std::string& value : values) expected.push_back({value});
    // Read through Db(), not through the connection that wrote the rows.
    EXPECT_EQ(Db().Query("SELECT T FROM " + Scratch() + " ORDER BY ID"), expected);
}

ODBC_ENGINES(LiteralTest);

}  // namespace
}  // namespace odbctest
