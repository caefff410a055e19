// Text values in the host's own statements.
#pragma once

#include <string>

namespace huxhost {

// The text as an SQL string literal: quoted, each single quote doubled.
std::string SqlTextLiteral(const std::string& text);

}  // namespace huxhost
