// What the dialog tests share: a work directory with the host database and
// its mapping table, the offscreen application, and the operator's hand.
#pragma once

#include <QAbstractButton>
#include <QMessageBox>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/modal_driver.h"
#include "tests/support/sl323_databases.h"
#include "tests/support/sql_connection.h"
#include "tests/support/waiting.h"
#include "tests/support/work_dir.h"

namespace huxtest {

using Mapping = std::pair<int, std::string>;

class DialogTest : public WorkDirTest {
protected:
    // The application first: fixtures hold their dialogs as members.
    DialogTest() { TestApplication(); }
    void SetUp() override;
    void TearDown() override;

    // Rows of HUXTOSLID as the table holds them, in ascending RTU id.
    std::vector<Mapping> TableMappings();
    void InsertMapping(int rtuId, const std::string& code);
    // Runs a statement on the host database over a connection of the test's own.
    void HostDatabaseExec(const std::string& sql);
};

// Runs the dialog modally (DoModal) with the operator's steps, which end it.
template <class Dialog>
int RunDialog(Dialog& dialog, const std::function<void()>& steps)
{
    return RunModal(
        dialog, [&dialog] { return dialog.DoModal(); }, steps);
}

// A click of the left mouse button on the button.
void Click(QAbstractButton* button);

// Waits until the window is the active window, as it is when the operator
// types into it: the focus and the default button follow only then.
void AwaitActive(QWidget& window);

// Expects a message box with this text next: it is confirmed with its
// button, and `seen` gets the text it showed.
void ConfirmNextMessage(std::string& seen);

}  // namespace huxtest
