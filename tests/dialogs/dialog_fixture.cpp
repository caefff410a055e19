#include "tests/dialogs/dialog_fixture.h"

#include <QApplication>
#include <QTest>

#include "core/plugin_state.h"
#include "core/settings.h"
#include "mapping/huxtoslid.h"
#include "mapping/mapping_store.h"
#include "tests/support/store_results.h"

namespace huxtest {

void DialogTest::SetUp()
{
    WorkDirTest::SetUp();
    RecordWorkingDirectory();
    ResetSettings();
    ASSERT_EQ(EnsureMappingTable().kind(), huxtest::kDone);
}

void DialogTest::TearDown()
{
    // Actions still waiting for a dialog are dropped so that they cannot reach a later test.
    CancelPendingModalActions();
    WorkDirTest::TearDown();
}

std::vector<Mapping> DialogTest::TableMappings()
{
    SqlConnection host("DRIVER={SQLite3};Database=" + PathIn(kHostDatabaseFile) + ";");
    std::vector<Mapping> mappings;
    for (const Row& row : host.Query("SELECT RTUID, SLID FROM HUXTOSLID ORDER BY RTUID"))
        mappings.emplace_back(std::stoi(row.at(0)), row.at(1));
    return mappings;
}

void DialogTest::InsertMapping(int rtuId, const std::string& code)
{
    CHUXTOSLID record;
    record.m_rtuId = rtuId;
    record.m_stationCode = code;
    ExecuteMapping(kOpInsert, record);
}

void DialogTest::HostDatabaseExec(const std::string& sql)
{
    SqlConnection host("DRIVER={SQLite3};Database=" + PathIn(kHostDatabaseFile) + ";");
    host.Exec(sql);
}

void Click(QAbstractButton* button)
{
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

void AwaitActive(QWidget& window)
{
    EXPECT_TRUE(ProcessEventsUntil([&window] { return QApplication::activeWindow() == &window; }))
        << "the window never became active";
}

void ConfirmNextMessage(std::string& seen)
{
    // The action runs only once the box opens, so `seen` must still exist then.
    OnNextModal<QMessageBox>([&seen](QMessageBox& box) {
        seen = box.text().toStdString();
        ASSERT_EQ(box.buttons().size(), 1);
        Click(box.buttons().front());
    });
}

}  // namespace huxtest
