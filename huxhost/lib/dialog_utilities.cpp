// The two helpers of the dialogs: the selected row of a list and the id of
// a "name(id)" text.
#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "host/huxbase.h"

// A row counts as selected when any of its cells is, as in a list control
// where selecting an item selects its row.
int GetListSel(QAbstractItemView* list)
{
    if (!list || !list->selectionModel()) return -1;
    int first = -1;
    for (const QModelIndex& index : list->selectionModel()->selectedIndexes()) {
        if (first < 0 || index.row() < first) first = index.row();
    }
    return first;
}

int GetIDFromNameID(const std::string& text)
{
    const size_t open = text.rfind('(');
    if (open == std::string::npos) return 0;
    errno = 0;
    const long id = std::strtol(text.c_str() + open + 1, nullptr, 10);
    if (errno == ERANGE || id < INT_MIN || id > INT_MAX) return 0;
    return static_cast<int>(id);
}
