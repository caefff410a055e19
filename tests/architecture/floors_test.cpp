// The folders of the tree stand on floors: a folder includes only folders
// on floors below its own. Read from the sources themselves, so that an
// include that breaks the order fails here, naming its file and line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The plug-in's floors, lowest first (docs/architecture.md draws them).
// Folders on one floor do not include each other.
const std::vector<std::vector<std::string>> kPluginFloors = {
    {"base"},     {"odbc", "host"}, {"core"},    {"sl323", "localcache", "mapping"},
    {"realtime"}, {"reexport"},     {"dialogs"}, {"frame"},
};

// Beside the plug-in: the host library and program stand on the host's
// interface and the ODBC toolkit; the check of a deployment stands on the
// plug-in's stores and the host program too; the schema files' generator
// on the standard's table layout. Nothing of the plug-in includes them.
const std::map<std::string, std::set<std::string>> kHostSide = {
    {"huxhost", {"base", "odbc", "host"}},
    {"check", {"base", "odbc", "host", "core", "sl323", "mapping", "huxhost"}},
    {"schemagen", {"base", "odbc", "host", "core", "sl323"}},
};

// The set is sorted, so the names come out in alphabetical order however kHostSide lists them; the
// expected text "base/, host/, odbc/" in the tests below depends on it.
std::string Folders(const std::set<std::string>& folders)
{
    std::string text;
    for (const std::string& folder : folders) text += (text.empty() ? "" : ", ") + folder + "/";
    return text;
}

// Tests, benchmarks and fuzz targets stand above everything.
const std::set<std::string> kAboveAll = {"tests", "bench", "fuzz"};

// The target is kept as written between the quotes and is not resolved against the including file.
// Both the floor rules and the cycle search therefore read it as a path from the source root.
struct Include {
    std::string file;  // relative to the source tree
    int line = 0;
    std::string target;
};

// "core/settings.cpp" gives "core"; a path without a slash gives an empty text, which Breach takes
// as nothing to judge.
std::string TopFolder(const std::string& path)
{
    const size_t slash = path.find('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The floor's index, 0 being the lowest: "core" gives 2. Host side folders and those above
// everything have none.
std::optional<size_t> FloorOf(const std::string& folder)
{
    for (size_t floor = 0; floor < kPluginFloors.size(); ++floor) {
        for (const std::string& name : kPluginFloors[floor]) {
            if (name == folder) return floor;
        }
    }
    return std::nullopt;
}

// The optional itself is tested, not the number in it, so "base" on floor 0 counts as known.
bool KnownFolder(const std::string& folder)
{
    return FloorOf(folder) || kHostSide.count(folder) || kAboveAll.count(folder);
}

std::vector<Include> ReadIncludes(const fs::path& root)
{
    // Matches quoted includes only, so system headers in angle brackets never enter the list. The
    // anchor at the line's start keeps out an include behind a comment sign.
    static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<Include> includes;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // The generic form has forward slashes on every platform, as TopFolder and the include
        // targets need.
        const std::string relative = fs::relative(entry.path(), root).generic_string();
        // A test of the prefix, so a folder such as build-debug/ or .github/ is left out together
        // with build/ and .git/.
        if (relative.rfind("build", 0) == 0 || relative.rfind(".git", 0) == 0) continue;
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
        std::ifstream in(entry.path());
        std::string text;
        for (int line = 1; std::getline(in, text); ++line) {
            std::smatch match;
            // The match points into text, which the next getline overwrites, so the target is
            // copied into the Include at once.
            if (std::regex_search(text, match, kInclude)) includes.push_back({relative, line, match[1]});
        }
    }
    return includes;
}

// Why the include breaks the order, or nothing when it keeps it.
std::optional<std::string> Breach(const Include& include)
{
    const std::string from = TopFolder(include.file);
    const std::string to = TopFolder(include.target);
    // Files above everything may include what they like, and an include within one folder is left
    // to the cycle test.
    if (from.empty() || to.empty() || from == to || kAboveAll.count(from)) return std::nullopt;
    // A first folder that is not in the lists belongs to something else, such as a library with
    // quoted includes.
    if (!KnownFolder(to)) return std::nullopt;
    if (kAboveAll.count(to)) return "includes " + to + "/, which stands above everything";
    // A host side folder may include just the folders in its own list; what those folders stand on
    // is not added for it.
    if (const auto host = kHostSide.find(from); host != kHostSide.end()) {
        if (host->second.count(to)) return std::nullopt;
        return from + "/ stands on " + Folders(host->second) + " only";
    }
    if (kHostSide.count(to)) return "the plug-in includes the host side " + to + "/";
    const auto fromFloor = FloorOf(from);
    const auto toFloor = FloorOf(to);
    // A file in a folder without a floor is held only to the rules above: nothing from the host
    // side and nothing from above everything.
    if (!fromFloor) return std::nullopt;
    // The target's floor can be read without a test: unknown folders, those above everything and
    // the host side have all returned by now. Moving one of those returns below this line would
    // read an empty optional.
    if (*toFloor == *fromFloor) return to + "/ stands on the same floor as " + from + "/";
    if (*toFloor > *fromFloor) return to + "/ stands above " + from + "/";
    return std::nullopt;
}

std::string Where(const Include& include)
{
    return include.file + ":" + std::to_string(include.line) + ": #include \"" + include.target + "\"";
}

// Depth-first search for a file reached again from itself through includes.
class CycleFinder {
public:
    // A target that was not read as a file itself, such as a library header, becomes a node with
    // no edges of its own.
    explicit CycleFinder(const std::vector<Include>& includes)
    {
        for (const Include& include : includes) m_edges[include.file].insert(include.target);
    }

    // Gives the first cycle met, with its first file repeated at the end, or an empty list.
    std::vector<std::string> FindCycle()
    {
        // Visit adds entries to m_edges while this loop and its own loop walk the map. That works
        // because an insertion into std::map leaves iterators and references valid; an
        // unordered_map would not keep its iterators through a rehash.
        for (const auto& [file, targets] : m_edges) {
            if (Visit(file)) return m_cycle;
        }
        return {};
    }

private:
    // True means a cycle was found and stored in m_cycle. The path is then left as it stands, so
    // one finder serves one search.
    bool Visit(const std::string& file)
    {
        // Everything reachable from a finished file has been searched without a cycle, so a header
        // included from many places is walked once.
        if (m_done.count(file)) return false;
        if (std::find(m_path.begin(), m_path.end(), file) != m_path.end()) {
            // Drops the way that led to the cycle: with a, b, c on the path and b reached again,
            // the result is b, c, b.
            m_cycle.assign(std::find(m_path.begin(), m_path.end(), file), m_path.end());
            m_cycle.push_back(file);
            return true;
        }
        m_path.push_back(file);
        for (const std::string& target : m_edges[file]) {
            if (Visit(target)) return true;
        }
        // The file leaves the path once all its targets are searched; otherwise two files
        // including the same header would look like a cycle.
        m_path.pop_back();
        m_done.insert(file);
        return false;
    }

    std::map<std::string, std::set<std::string>> m_edges;
    std::set<std::string> m_done;
    // The files from the start of the search down to the one being visited, in order of inclusion.
    std::vector<std::string> m_path;
    std::vector<std::string> m_cycle;
};

// The tree is read once and the list shared by the tests that walk it.
const std::vector<Include>& TreeIncludes()
{
    static const std::vector<Include> includes = ReadIncludes(HUX_SOURCE_DIR);
    return includes;
}

TEST(Floors, EveryIncludePointsToAFloorBelow)
{
    // An empty list would let the loop pass without having checked anything.
    ASSERT_FALSE(TreeIncludes().empty());
    for (const Include& include : TreeIncludes()) {
        // ADD_FAILURE does not end the test, so one run names every breach in the tree.
        if (const auto breach = Breach(include)) ADD_FAILURE() << Where(include) << ": " << *breach;
    }
}

// Breach looks only at the path texts, so these includes are made up and the files need not exist.
// They cover each kind of refusal beside includes that must pass.
TEST(Floors, AnUpwardIncludeIsNamedWithItsFileAndLine)
{
    const Include upward{"core/settings.cpp", 7, "realtime/dispatcher.h"};
    ASSERT_TRUE(Breach(upward));
    EXPECT_EQ(Where(upward) + ": " + *Breach(upward),
              "core/settings.cpp:7: #include \"realtime/dispatcher.h\": realtime/ stands above core/");
    EXPECT_TRUE(Breach({"sl323/ext_db.cpp", 3, "localcache/save_his_data.h"}));
    EXPECT_TRUE(Breach({"frame/lifecycle.cpp", 3, "huxhost/host_control.h"}));
    EXPECT_TRUE(Breach({"huxhost/lib/host_log.cpp", 3, "core/settings.h"}));
    EXPECT_EQ(*Breach({"huxhost/main.cpp", 3, "check/check_run.h"}), "huxhost/ stands on base/, host/, odbc/ only");
    EXPECT_EQ(*Breach({"base/private_file.cpp", 3, "host/datetime.h"}), "host/ stands above base/");
    EXPECT_EQ(*Breach({"odbc/connection.cpp", 3, "host/huxbase.h"}), "host/ stands on the same floor as odbc/");
    EXPECT_TRUE(Breach({"sl323/ext_db.cpp", 3, "check/check_result.h"}));
    EXPECT_TRUE(Breach({"check/check_run.cpp", 3, "frame/lifecycle.h"}));
    EXPECT_FALSE(Breach({"check/check_run.cpp", 3, "sl323/ext_db.h"}));
    EXPECT_EQ(*Breach({"sl323/standard_tables.cpp", 3, "schemagen/schema_file.h"}),
              "the plug-in includes the host side schemagen/");
    EXPECT_TRUE(Breach({"schemagen/main.cpp", 3, "localcache/station_files.h"}));
    EXPECT_FALSE(Breach({"schemagen/main.cpp", 3, "sl323/standard_tables.h"}));
    EXPECT_FALSE(Breach({"realtime/dispatcher.cpp", 3, "localcache/save_his_data.h"}));
    EXPECT_FALSE(Breach({"tests/frame/lifecycle_test.cpp", 3, "huxhost/host_control.h"}));
}

TEST(Floors, NoFileReachesItselfThroughItsIncludes)
{
    // The cycle comes back by value, so it outlives the temporary finder.
    const std::vector<std::string> cycle = CycleFinder(TreeIncludes()).FindCycle();
    std::string path;
    for (const std::string& file : cycle) path += (path.empty() ? "" : " -> ") + file;
    EXPECT_TRUE(cycle.empty()) << path;
}

}  // namespace
