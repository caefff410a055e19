// Files read and written whole, fresh temporary folders, and text split
// into its lines.
#pragma once

#include <string>
#include <vector>

namespace huxtest {

// The file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);
// Replaces the file's content; a failed write fails the test.
void WriteFile(const std::string& path, const std::string& text);
bool FileExists(const std::string& path);
// The rights of the file or folder (the low nine bits of its mode); a
// failed look fails the test.
unsigned FileMode(const std::string& path);

// The system's temporary folder: TMPDIR, else /tmp.
std::string TemporaryRoot();
// A new folder `prefix`-XXXXXX under `parent`; empty when it cannot be made.
std::string MakeTemporaryFolder(const std::string& parent, const std::string& prefix);

// The lines of a text, without their line feeds.
std::vector<std::string> TextLines(const std::string& text);

}  // namespace huxtest
