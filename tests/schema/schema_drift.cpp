/*
 * Compares two folders of .sql files by relative path and words each difference as a message.
 * SqlFiles gathers the paths of either side; SchemaDrift goes through the generated ones for
 * missing or changed files, then through the tree's for files that were not generated. The sets
 * are sorted, so the messages come in a fixed order that a caller can index.
 */
#include "tests/schema/schema_drift.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "tests/support/files.h"

namespace schematest {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRewrite = " (bash scripts/schema writes the files again)";

std::set<std::string> SqlFiles(const std::string& folder)
{
    std::set<std::string> files;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty set instead of an
    // exception, and an error on the way ends the walk.
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file() && it->path().extension() == ".sql")
            files.insert(fs::relative(it->path(), folder).generic_string());
    }
    return files;
}

std::string FirstDifference(const std::string& tree, const std::string& generated)
{
    const std::vector<std::string> treeLines = huxtest::TextLines(tree);
    const std::vector<std::string> generatedLines = huxtest::TextLines(generated);
    const size_t common = std::min(treeLines.size(), generatedLines.size());
    size_t line = 0;
    while (line < common && treeLines[line] == generatedLines[line]) ++line;
    const auto at = [line](const std::vector<std::string>& lines) {
        return line < lines.size() ? "\"" + lines[line] + "\"" : std::string("(end of file)");
    };
    return "line " + std::to_string(line + 1) + ": " + at(treeLines) + ", generated " + at(generatedLines);
}

}  // namespace

std::vector<std::string> SchemaDrift(const std::string& treeFolder, const std::string& generatedFolder)
{
    const std::set<std::string> tree = SqlFiles(treeFolder);
    const std::set<std::string> generated = SqlFiles(generatedFolder);
    std::vector<std::string> drift;
    for (const std::string& file : generated) {
        const std::string name = "schema/" + file;
        if (!tree.count(file)) {
            drift.push_back(name + " is missing" + kRewrite);
            continue;
        }
        const std::string treeText = huxtest::ReadFile(treeFolder + "/" + file);
        const std::string generatedText = huxtest::ReadFile(generatedFolder + "/" + file);
        if (treeText != generatedText)
            drift.push_back(name + " differs from what sl323schema writes, at " +
                            FirstDifference(treeText, generatedText) + kRewrite);
    }
    for (const std::string& file : tree) {
        if (!generated.count(file)) drift.push_back("schema/" + file + " is not written by sl323schema any more");
    }
    return drift;
}

}  // namespace schematest
