// Where the schema files of a tree differ from those that sl323schema has
// written: one message per file, naming it.
#pragma once

#include <string>
#include <vector>

namespace schematest {

// Every .sql file under either folder (below its engine folders) that is
// missing from the other or differs from it, with the first line that
// differs; empty when the two agree.
std::vector<std::string> SchemaDrift(const std::string& treeFolder, const std::string& generatedFolder);

}  // namespace schematest
