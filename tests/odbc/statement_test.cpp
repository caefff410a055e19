// Statements of the toolkit: the result of a direct execution as a value,
// and the kept statement, reset between statements so that nothing of one
// statement reaches the next.
#include <sqlext.h>

#include <memory>
#include <string>
#include <vector>

#include "odbc/connection.h"
#include "tests/odbc/odbc_fixture.h"

namespace odbctest {
namespace {

// What each engine's driver answers where they differ, so that a change of
// driver shows here.
struct EngineAnswers {
    // A searched change that meets no row.
    SQLRETURN noRowChange;
    // A statement on a table that does not exist: its state, and the
    // table's name as the message spells it.
    const char* missingTableState;
    const char* missingTableName;
};

EngineAnswers AnswersOf(huxtest::Engine engine)
{
    switch (engine) {
    case huxtest::Engine::sqlite:
        return {SQL_NO_DATA, "HY000", "NO_SUCH_TABLE"};
    case huxtest::Engine::postgresql:
        return {SQL_NO_DATA, "42P01", "no_such_table"};
    case huxtest::Engine::mariadb:
        // Connector/ODBC answers it with success, where ODBC 3 asks for
        // SQL_NO_DATA.
        return {SQL_SUCCESS, "42S02", "NO_SUCH_TABLE"};
    }
    return {};
}

class StatementTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        ASSERT_TRUE(Db().Sql().Exec("INSERT INTO " + Scratch() + " (ID,T) VALUES (1,'one')"));
        ASSERT_TRUE(Db().Sql().Exec("INSERT INTO " + Scratch() + " (ID,T) VALUES (2,'two')"));
        m_connection = std::make_unique<odbc::Connection>();
        Open(*m_connection);
    }

    odbc::Connection& Connection() { return *m_connection; }

private:
    // Made once the work directory's ODBC configuration is in place.
    std::unique_ptr<odbc::Connection> m_connection;
};

TEST_P(StatementTest, AnExecutionGivesItsReturnCode)
{
    struct Case {
        std::string text;
        SQLRETURN code;
    };
    const std::vector<Case> cases = {
        {"SELECT T FROM " + Scratch() + " ORDER BY ID", SQL_SUCCESS},
        {"UPDATE " + Scratch() + " SET T='uno' WHERE ID=1", SQL_SUCCESS},
        {"DELETE FROM " + Scratch() + " WHERE ID=99", AnswersOf(GetParam()).noRowChange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const odbc::Status status = Connection().Execute(c.text);
        EXPECT_EQ(status.code(), c.code) << status.ToString();
        EXPECT_TRUE(status.notError());
        EXPECT_TRUE(status.records().empty());
    }
}

// The error value carries what the driver left on the statement, exactly
// as the driver manager reports it.
TEST_P(StatementTest, AFailedExecutionCarriesTheDriversDiagnostics)
{
    odbc::Statement statement = Connection().Borrow();
    ASSERT_TRUE(statement);
    const odbc::Status status = statement.Execute("INSERT INTO NO_SUCH_TABLE VALUES (1)");
    EXPECT_EQ(status.code(), SQL_ERROR);
    EXPECT_FALSE(status.notError());
    ASSERT_FALSE(status.records().empty());

    SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
    SQLINTEGER native = 0;
    std::vector<SQLCHAR> message(SQL_MAX_MESSAGE_LENGTH * 8);
    SQLSMALLINT length = 0;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLGetDiagRec(SQL_HANDLE_STMT, statement.handle(), 1, state, &native, message.data(),
                                            static_cast<SQLSMALLINT>(message.size()), &length)));
    EXPECT_EQ(status.state(), reinterpret_cast<char*>(state));
    EXPECT_EQ(status.nativeError(), native);
    EXPECT_EQ(status.message(), reinterpret_cast<char*>(message.data()));
    const EngineAnswers answers = AnswersOf(GetParam());
    EXPECT_EQ(status.state(), answers.missingTableState);
    EXPECT_NE(status.message().find(answers.missingTableName), std::string::npos) << status.message();
    EXPECT_NE(status.ToString().find("SQLSTATE=" + status.state()), std::string::npos) << status.ToString();
}

// One statement after another takes the same handle, also after a failure;
// a second one at the same time gets a handle of its own.
TEST_P(StatementTest, TheKeptStatementServesOneStatementAfterAnother)
{
    odbc::Statement first = Connection().Borrow();
    const SQLHSTMT kept = first.handle();
    ASSERT_NE(kept, nullptr);
    EXPECT_FALSE(first.Execute("SELECT * FROM NO_SUCH_TABLE").notError());
    first.Release();

    odbc::Statement second = Connection().Borrow();
    EXPECT_EQ(second.handle(), kept);
    EXPECT_TRUE(second.Execute("SELECT T FROM " + Scratch() + " WHERE ID=2").exactlySuccess());
    odbc::Statement beside = Connection().Borrow();
    ASSERT_TRUE(beside);
    EXPECT_NE(beside.handle(), kept);
    EXPECT_TRUE(beside.Execute("SELECT T FROM " + Scratch() + " WHERE ID=1").exactlySuccess());
    ASSERT_TRUE(second.Fetch().successOrInfo());
    ASSERT_TRUE(beside.Fetch().successOrInfo());
    EXPECT_EQ(second.ColumnText(1), "two");
    EXPECT_EQ(beside.ColumnText(1), "one");
    beside.Release();
    second.Release();
    EXPECT_EQ(Connection().Borrow().handle(), kept);
}

// A result left half read, a bound column and a bound parameter all end
// with the statement that made them.
TEST_P(StatementTest, NothingOfAStatementReachesTheNext)
{
    SQLCHAR boundColumn[32] = "untouched";
    SQLLEN boundLength = 0;
    SQLINTEGER parameter = 7;
    SQLLEN parameterLength = 0;
    {
        odbc::Statement statement = Connection().Borrow();
        ASSERT_TRUE(statement.Execute("SELECT T FROM " + Scratch() + " ORDER BY ID").exactlySuccess());
        ASSERT_TRUE(statement.Fetch().successOrInfo());
        ASSERT_TRUE(SQL_SUCCEEDED(
            SQLBindCol(statement.handle(), 1, SQL_C_CHAR, boundColumn, sizeof boundColumn, &boundLength)));
        ASSERT_TRUE(SQL_SUCCEEDED(SQLBindParameter(statement.handle(), 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0,
                                                   0, &parameter, 0, &parameterLength)));
    }
    odbc::Statement next = Connection().Borrow();
    // No result is pending: a fetch before an execution is out of sequence.
    EXPECT_EQ(next.Fetch().state(), "HY010");
    ASSERT_TRUE(next.Execute("SELECT T FROM " + Scratch() + " ORDER BY ID").exactlySuccess());
    ASSERT_TRUE(next.Fetch().successOrInfo());
    EXPECT_EQ(next.ColumnText(1), "one");
    EXPECT_STREQ(reinterpret_cast<char*>(boundColumn), "untouched");
    next.Release();
    // The parameter went with its statement: a marker now finds no value
    // (the driver refuses the statement or takes NULL), never the old 7.
    Connection().Execute("INSERT INTO " + Scratch() + " (ID,T) VALUES (?,'marker')");
    EXPECT_EQ(Db().Query("SELECT COUNT(*) FROM " + Scratch() + " WHERE ID=7"), (std::vector<huxtest::Row>{{"0"}}));
}

// A statement that only executed and fetched leaves its cursor open: the
// next statement on the kept handle starts without it, and a text bound
// through BindText goes with its statement too.
TEST_P(StatementTest, AnOpenCursorAndABoundTextEndWithTheirStatement)
{
    {
        odbc::Statement statement = Connection().Borrow();
        ASSERT_TRUE(statement.Execute("SELECT T FROM " + Scratch() + " ORDER BY ID").exactlySuccess());
        ASSERT_TRUE(statement.Fetch().successOrInfo());
    }
    {
        odbc::Statement next = Connection().Borrow();
        EXPECT_EQ(next.Fetch().state(), "HY010");
        ASSERT_TRUE(next.BindText(1, "bound").successOrInfo());
    }
    Connection().Execute("INSERT INTO " + Scratch() + " (ID,T) VALUES (8,?)");
    EXPECT_EQ(Db().Query("SELECT COUNT(*) FROM " + Scratch() + " WHERE T='bound'"), (std::vector<huxtest::Row>{{"0"}}));
}

// The limit holds for the statement that set it; the kept statement serves
// the next text without it.
TEST_P(StatementTest, ARowLimitEndsWithItsStatement)
{
    const std::string text = "SELECT T FROM " + Scratch() + " ORDER BY ID";
    const auto rowsOf = [](odbc::Statement& statement) {
        size_t rows = 0;
        while (statement.Fetch().successOrInfo()) ++rows;
        return rows;
    };
    {
        odbc::Statement limited = Connection().Borrow();
        ASSERT_TRUE(limited.LimitRows(1).successOrInfo());
        ASSERT_TRUE(limited.Execute(text).exactlySuccess());
        EXPECT_EQ(rowsOf(limited), 1u);
        ASSERT_TRUE(limited.Reset().notError());
        ASSERT_TRUE(limited.Execute(text).exactlySuccess());
        EXPECT_EQ(rowsOf(limited), 2u) << "the reset lifted the limit";
        ASSERT_TRUE(limited.LimitRows(1).successOrInfo());
    }
    odbc::Statement next = Connection().Borrow();
    ASSERT_TRUE(next.Execute(text).exactlySuccess());
    EXPECT_EQ(rowsOf(next), 2u);
}

ODBC_ENGINES(StatementTest);

}  // namespace
}  // namespace odbctest
