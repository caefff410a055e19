// Rewriting the mapping table as a whole from a list of rows, as the output
// point dialog does when it is confirmed.
#pragma once

#include <string>
#include <vector>

struct MappingRow {
    int rtuId = 0;
    std::string stationCode;
};

enum class RewriteOutcome {
    written,        // the table holds exactly the rows
    unchanged,      // a statement failed; the table is as it was before
    partlyWritten,  // a statement failed after others had changed the table
};

// Deletes every row, then for each row from first to last finds the RTU's
// row and updates it, or inserts one. All in one transaction when the host
// database takes one; the first failure stops the rewrite, is logged with
// its diagnostics and, inside the transaction, undone.
RewriteOutcome RewriteMappingTable(const std::vector<MappingRow>& rows);
