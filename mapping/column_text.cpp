/*
 * Reads one column of the current row piece by piece, calling SQLGetData until the driver reports
 * that the rest fits into the buffer.
 */
#include "mapping/column_text.h"

#include <sqlext.h>

#include <vector>

namespace {
constexpr size_t kChunkSize = 256;
}

std::string ColumnText(SQLHSTMT statement, SQLUSMALLINT column)
{
    std::string text;
    std::vector<char> chunk(kChunkSize);
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(statement, column, SQL_C_CHAR, chunk.data(),
                                        static_cast<SQLLEN>(chunk.size()), &indicator);
        if (!SQL_SUCCEEDED(rc) || indicator == SQL_NULL_DATA) return text;
        const bool truncated = rc == SQL_SUCCESS_WITH_INFO &&
                               (indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(chunk.size()));
        if (!truncated) {
            text.append(chunk.data(), static_cast<size_t>(indicator));
            return text;
        }
        // A full chunk ends in a terminator, which is dropped: 600 bytes arrive as 255, 255 and
        // 90.
        text.append(chunk.data(), chunk.size() - 1);
    }
}
