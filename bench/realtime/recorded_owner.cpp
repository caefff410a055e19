/*
 * Swaps the owner prefix in a copy of the recording; data sources, kinds and order stay as
 * recorded.
 */
#include "bench/realtime/recorded_owner.h"

namespace rtbench {

std::vector<RecordedStatement> WithOwner(const std::vector<RecordedStatement>& recorded, const std::string& from,
                                         const std::string& to)
{
    if (from == to || from.empty()) return recorded;
    const std::string was = from + ".";
    const std::string becomes = to.empty() ? to : to + ".";
    std::vector<RecordedStatement> statements = recorded;
    for (RecordedStatement& statement : statements) {
        // The search resumes behind the replacement, so it ends even when the new prefix contains
        // the old one: from "a" to "ba", "a.t" becomes "ba.t" once.
        for (size_t at = statement.text.find(was); at != std::string::npos;
             at = statement.text.find(was, at + becomes.size()))
            statement.text.replace(at, was.size(), becomes);
    }
    return statements;
}

}  // namespace rtbench
