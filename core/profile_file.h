// Initialisation files ("[section]" lines and "key=value" lines) read and
// written the way the Windows profile functions do: section and key names
// compared without regard to case, blanks around names and values dropped,
// a UTF-8 byte-order mark at the start of the file skipped (and kept when
// the file is written).
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// The value of the key in the section, or the default when the key is absent
// (also when the file or the section is missing). A key present with nothing
// after '=' gives the empty text. At most bufferSize - 1 bytes are given, cut
// before a UTF-8 character that would not fit whole.
std::string ReadProfileString(const std::string& file, const std::string& section, const std::string& key,
                              const std::string& defaultValue, size_t bufferSize);

// Sets the key in the section to the value: the file and the section are
// created when missing, the key's line is replaced when present, every other
// line is kept as it was. The file ends up with mode 0600, as it may hold
// passwords. False when the file cannot be written.
bool WriteProfileString(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& value);

// Every section of the file with its keys, section and key names folded to
// lower case, from one read of the file: what ReadProfileString would give
// for each of them (of two sections or keys of one name, the first).
// Empty when the file cannot be read.
using ProfileKeys = std::map<std::string, std::string>;
using ProfileSections = std::map<std::string, ProfileKeys>;
ProfileSections ReadProfileSections(const std::string& file);

// The keys of the first section of that name (compared without regard to
// case), in their order and spelling, of two keys of one name the first:
// what ReadProfileString would give for each of them. Nothing when the file
// cannot be read or holds no such section.
using ProfileSectionKeys = std::vector<std::pair<std::string, std::string>>;
std::optional<ProfileSectionKeys> ReadProfileSection(const std::string& file, const std::string& section);

// ASCII letters folded to lower case, as ReadProfileSections gives names.
std::string FoldedProfileName(const std::string& name);

// Appends a section with its keys, in order, after a blank line, as one
// write, neither reading nor rewriting what the file holds: for a section
// that the file does not hold yet, in a file that may be large. A missing
// file is created with `newFileMode`. False when it could not be written.
bool AppendProfileSection(const std::string& file, const std::string& section,
                          const std::vector<std::pair<std::string, std::string>>& keys, mode_t newFileMode);

// Replaces the first section of that name (compared without regard to
// case) with the section and its keys, in order, in one read and one write
// of the file, which keeps its rights. False when the file holds no such
// section or could not be written.
bool ReplaceProfileSection(const std::string& file, const std::string& section,
                           const std::vector<std::pair<std::string, std::string>>& keys);
