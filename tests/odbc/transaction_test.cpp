// Transactions of the toolkit: kept by a commit, undone by a rollback and by
// a scope left without a commit, with autocommit on again after either; a
// connection that cannot take one gives a transaction that is not active.
#include "odbc/transaction.h"

#include <sqlext.h>

#include "odbc/handles.h"
#include "tests/odbc/odbc_fixture.h"

namespace odbctest {
namespace {

class TransactionTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Open(m_connection);
    }

    std::string Insert(int id) const
    {
        return "INSERT INTO " + Scratch() + " (ID,T) VALUES (" + std::to_string(id) + ",'x')";
    }
    std::vector<huxtest::Row> Ids() { return Db().Query("SELECT ID FROM " + Scratch() + " ORDER BY ID"); }

    odbc::Connection m_connection;
};

TEST_P(TransactionTest, ACommitKeepsAndARollbackUndoes)
{
    {
        odbc::Transaction kept(m_connection.handle());
        ASSERT_TRUE(kept.active()) << kept.begun().ToString();
        ASSERT_TRUE(m_connection.Execute(Insert(1)).notError());
        EXPECT_TRUE(Ids().empty()) << "not seen from another connection before the commit";
        EXPECT_TRUE(kept.Commit().notError());
        EXPECT_FALSE(kept.active());
    }
    {
        odbc::Transaction undone(m_connection.handle());
        ASSERT_TRUE(m_connection.Execute(Insert(2)).notError());
        EXPECT_TRUE(undone.Rollback().notError());
    }
    {
        odbc::Transaction left(m_connection.handle());
        ASSERT_TRUE(m_connection.Execute(Insert(3)).notError());
    }
    EXPECT_EQ(Ids(), (std::vector<huxtest::Row>{{"1"}}));
    // Autocommit is on again: a statement after the transactions is seen at once.
    ASSERT_TRUE(m_connection.Execute(Insert(4)).notError());
    EXPECT_EQ(Ids(), (std::vector<huxtest::Row>{{"1"}, {"4"}}));
}

// The driver manager refuses autocommit while another statement of the
// connection awaits its data; an unconnected handle has no transaction.
TEST_P(TransactionTest, AConnectionThatCannotTakeOneGivesOneThatIsNotActive)
{
    odbc::Statement waiting = m_connection.Borrow();
    SQLLEN dataAtExecution = SQL_DATA_AT_EXEC;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLBindParameter(waiting.handle(), 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0,
                                               reinterpret_cast<SQLPOINTER>(1), 0, &dataAtExecution)));
    ASSERT_EQ(SQLExecDirect(waiting.handle(), reinterpret_cast<SQLCHAR*>(const_cast<char*>("SELECT ?")), SQL_NTS),
              SQL_NEED_DATA);
    {
        odbc::Transaction refused(m_connection.handle());
        EXPECT_FALSE(refused.active());
        EXPECT_EQ(refused.begun().state(), "HY010");
        EXPECT_TRUE(refused.Commit().notError()) << "nothing to end";
        ASSERT_TRUE(m_connection.Execute(Insert(1)).notError());
    }
    EXPECT_EQ(Ids(), (std::vector<huxtest::Row>{{"1"}})) << "committed by itself";

    const odbc::Transaction none(nullptr);
    EXPECT_FALSE(none.active());
    EXPECT_EQ(none.begun().state(), "08003");
}

ODBC_ENGINES(TransactionTest);

}  // namespace
}  // namespace odbctest
