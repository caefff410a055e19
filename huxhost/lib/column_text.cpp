#include "huxhost/lib/column_text.h"

#include <sqlext.h>

#include <cstdlib>
#include <vector>

namespace huxhost {

std::string ReadColumnText(SQLHSTMT statement, SQLUSMALLINT column)
{
    std::string text;
    std::vector<char> piece(1024);
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(statement, column, SQL_C_CHAR, piece.data(),
                                        static_cast<SQLLEN>(piece.size()), &indicator);
        if (rc == SQL_NO_DATA) return text;
        if (!SQL_SUCCEEDED(rc) || indicator == SQL_NULL_DATA) return {};
        // Each piece ends in a terminating zero; a piece that filled the
        // buffer holds one character less than its size.
        const bool filled = indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(piece.size());
        text.append(piece.data(), filled ? piece.size() - 1 : static_cast<size_t>(indicator));
        if (rc == SQL_SUCCESS) return text;
    }
}

int ReadColumnInt(SQLHSTMT statement, SQLUSMALLINT column)
{
    return static_cast<int>(std::strtol(ReadColumnText(statement, column).c_str(), nullptr, 10));
}

}  // namespace huxhost
