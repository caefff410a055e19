/*
 * Builds SQL string literals by doubling single quotes: it's becomes it''s as a body and 'it''s'
 * as a literal, and an empty value becomes ''.
 */
#include "odbc/literal.h"

namespace odbc {

std::string SqlLiteralBody(const std::string& value)
{
    std::string body;
    body.reserve(value.size());
    for (const char c : value) {
        body += c;
        if (c == '\'') body += '\'';
    }
    return body;
}

std::string SqlLiteral(const std::string& value)
{
    std::string literal(1, '\'');
    literal += SqlLiteralBody(value);
    literal += '\'';
    return literal;
}

}  // namespace odbc
