// Initialisation files ("[section]" lines and "key=value" lines) read and
// written the way the Windows profile functions do: section and key names
// compared without regard to case, blanks around names and values dropped,
// a UTF-8 byte-order mark at the start of the file skipped (and kept when
// the file is written).
#pragma once

#include <cstddef>
#include <string>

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
