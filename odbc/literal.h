// Text values spliced into statement texts.
#pragma once

#include <string>

namespace odbc {

// The text as it goes between the single quotes of an SQL string literal:
// every single quote doubled, so that the value cannot end the literal.
std::string SqlLiteralBody(const std::string& value);
// The whole literal: the body between single quotes.
std::string SqlLiteral(const std::string& value);

}  // namespace odbc
