// A recording sent into another database than the one it was recorded
// against. On MariaDB the owner prefix of the tables is the name of their
// database, and every run has a fresh database of its own: the floor's
// statements name the floor's tables, and are otherwise the recorded texts.
#pragma once

#include <string>
#include <vector>

#include "bench/realtime/statement_recorder.h"

namespace rtbench {

// The statements with every "from." of their texts made "to."; the same
// statements when both owners are one.
std::vector<RecordedStatement> WithOwner(const std::vector<RecordedStatement>& recorded, const std::string& from,
                                         const std::string& to);

}  // namespace rtbench
