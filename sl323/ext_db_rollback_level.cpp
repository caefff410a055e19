/*
 * Reads the Protocol value of a data source and judges the rollback level by the character after
 * its last hyphen.
 */
#include "sl323/ext_db_rollback_level.h"

#include "core/data_source_text.h"

namespace {

constexpr char kLevelSeparator = '-';
constexpr char kStatementLevel = '2';

}  // namespace

std::string ProtocolOfSource(const std::string& sourceName)
{
    return SourceKeyValue(sourceName, kProtocolKey);
}

bool RefusedStatementEndsTransaction(const std::string& protocol)
{
    const size_t separator = protocol.rfind(kLevelSeparator);
    // A value without a level, such as "7.4" or "7.4-", counts as the statement's level.
    if (separator == std::string::npos || separator + 1 >= protocol.size()) return false;
    return protocol[separator + 1] != kStatementLevel;
}
