// Rewriting the mapping table as a whole from a list of rows, as the output
// point dialog does when it is confirmed.
#pragma once

#include <string>
#include <vector>

#include "core/store_result.h"

struct MappingRow {
    int rtuId = 0;
    std::string stationCode;
};

struct MappingRewrite {
    // Done: the table holds exactly the rows. Unreachable: the host database
    // gave no statement, the table is as it was. Failed: the statement that
    // failed (logged), or the commit.
    StoreResult result;
    // The failure came after other statements had changed the table, with no
    // transaction to undo them.
    bool partlyWritten = false;
};

// Deletes every row, then for each row from first to last finds the RTU's
// row and updates it, or inserts one. All in one transaction when the host
// database's driver takes one; the first failure stops the rewrite, is
// logged with its diagnostics and, inside the transaction, undone.
MappingRewrite RewriteMappingTable(const std::vector<MappingRow>& rows);
