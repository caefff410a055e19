/*
 * Quotes text for SQL by doubling each quote inside, so O'Neil becomes 'O''Neil'.
 */
#include "huxhost/lib/sql_literal.h"

namespace huxhost {

std::string SqlTextLiteral(const std::string& text)
{
    std::string literal = "'";
    for (char c : text) {
        literal += c;
        if (c == '\'') literal += '\'';
    }
    return literal + "'";
}

}  // namespace huxhost
