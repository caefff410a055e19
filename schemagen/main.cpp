// sl323schema: writes the schema file of every engine and database type
// into a folder (the tree's schema/, through scripts/schema), each path
// relative to it on a line of its own.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "schemagen/schema_file.h"

namespace {

constexpr int kWritten = 0;
constexpr int kFailed = 1;
constexpr int kExitUsage = 2;
constexpr const char* kUsage = "usage: sl323schema FOLDER\n";

bool WriteSchemaFile(const std::filesystem::path& path, const std::string& text)
{
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (out) return true;
    std::cerr << "sl323schema: cannot write " << path.string() << '\n';
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || std::string(argv[1]).rfind('-', 0) == 0) {
        std::cerr << kUsage;
        return kExitUsage;
    }
    const std::filesystem::path folder = argv[1];
    for (const EngineSpelling& engine : Engines()) {
        for (const DatabaseType type : kDatabaseTypes) {
            const std::string file = SchemaFilePath(engine, type);
            if (!WriteSchemaFile(folder / file, SchemaFileText(engine, type))) return kFailed;
            std::cout << file << '\n';
        }
    }
    return kWritten;
}
