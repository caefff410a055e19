/*
 * Wraps streams, stat, mkdtemp and std::filesystem so that a failure becomes an empty or false
 * result or a test failure, not an exception.
 */
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace huxtest {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) ADD_FAILURE() << "cannot write " << path;
}

bool FileExists(const std::string& path)
{
    std::error_code ignored;
    // The error_code overload does not throw; a path that cannot be examined counts as missing.
    return std::filesystem::exists(path, ignored);
}

unsigned FileMode(const std::string& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 0777;
}

std::string TemporaryRoot()
{
    const char* value = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    return value != nullptr && *value != '\0' ? value : "/tmp";
}

std::string MakeTemporaryFolder(const std::string& parent, const std::string& prefix)
{
    std::string pattern = parent + "/" + prefix + "-XXXXXX";
    // mkdtemp replaces the six X in place, so pattern then holds the real name.
    if (mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

std::vector<std::string> TextLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A final line feed adds no empty line: "a\nb\n" gives two lines.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace huxtest
