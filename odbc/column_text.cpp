#include "odbc/column_text.h"

#include <sqlext.h>

#include <array>
#include <cstdlib>

namespace odbc {
namespace {

// Room for the usual value in one piece; a longer one takes more calls.
constexpr size_t kPieceSize = 256;

}  // namespace

std::optional<std::string> ColumnText(SQLHSTMT statement, SQLUSMALLINT column)
{
    std::string text;
    std::array<char, kPieceSize> piece;
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc =
            SQLGetData(statement, column, SQL_C_CHAR, piece.data(), static_cast<SQLLEN>(piece.size()), &indicator);
        // After a piece that came with information but held the rest.
        if (rc == SQL_NO_DATA) return text;
        if (!SQL_SUCCEEDED(rc) || indicator == SQL_NULL_DATA) return std::nullopt;
        // Each piece ends in a terminating zero: one that filled the buffer
        // holds one character less than its size.
        const size_t room = piece.size() - 1;
        const bool filled = indicator == SQL_NO_TOTAL || static_cast<size_t>(indicator) > room;
        text.append(piece.data(), filled ? room : static_cast<size_t>(indicator));
        if (rc == SQL_SUCCESS) return text;
    }
}

int ColumnInt(SQLHSTMT statement, SQLUSMALLINT column)
{
    const std::optional<std::string> text = ColumnText(statement, column);
    return text ? static_cast<int>(std::strtol(text->c_str(), nullptr, 10)) : 0;
}

}  // namespace odbc
