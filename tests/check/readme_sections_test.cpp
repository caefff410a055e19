// Every place that the check's texts point the reader to exists: a README
// section named "(README: <heading>)" is a heading of README.md, word for
// word, and a docs/ file named is there. The texts are read from the
// sources of what the check prints: its own and the plug-in's diagnoses.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;

const char* const kPrintingFolders[] = {"check", "core", "sl323", "mapping"};
// Where each check of a deployment is explained; the usage names it.
constexpr const char* kCheckSection = "Checking a deployment";

std::string SourceDir()
{
    return HUX_SOURCE_DIR;
}

std::string SourceTexts()
{
    std::string texts;
    for (const char* folder : kPrintingFolders) {
        for (const auto& entry : fs::recursive_directory_iterator(SourceDir() + "/" + folder)) {
            const std::string extension = entry.path().extension().string();
            if (extension == ".cpp" || extension == ".h") texts += huxtest::ReadFile(entry.path().string());
        }
    }
    return texts;
}

std::set<std::string> Matches(const std::string& text, const std::regex& pattern)
{
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
        found.insert((*it)[1]);
    return found;
}

std::set<std::string> ReadmeHeadings()
{
    static const std::regex kHeading(R"(^#+ +(.*\S) *$)");
    std::set<std::string> headings;
    for (const std::string& line : huxtest::TextLines(huxtest::ReadFile(SourceDir() + "/README.md"))) {
        std::smatch match;
        if (std::regex_match(line, match, kHeading)) headings.insert(match[1]);
    }
    return headings;
}

TEST(ReadmeSections, EverySectionThatTheTextsNameExists)
{
    const std::set<std::string> named = Matches(SourceTexts(), std::regex(R"re(\(README: ([^)"]+)\))re"));
    ASSERT_TRUE(named.count(kCheckSection)) << "the scan finds no pointer to \"" << kCheckSection << "\"";
    const std::set<std::string> headings = ReadmeHeadings();
    for (const std::string& section : named)
        EXPECT_TRUE(headings.count(section)) << "README.md has no section \"" << section << "\"";
}

TEST(ReadmeSections, EveryDocumentThatTheTextsNameExists)
{
    for (const std::string& document : Matches(SourceTexts(), std::regex(R"((docs/[\w./-]+\.md))")))
        EXPECT_TRUE(huxtest::FileExists(SourceDir() + "/" + document)) << document;
}

}  // namespace
