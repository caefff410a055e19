// A data source's entry as a connection string that names its driver. The
// driver manager and the driver read each key of a data source by parsing
// the whole of its list, so that beside thousands of station sections one
// connect by name took seconds (psqlODBC reads 47 keys); connected with
// this text, neither reads the list, and the entry is parsed once.
#pragma once

#include <optional>
#include <string>

// "DRIVER={<Driver>};<key>=<value>;..." with the entry's other keys in their
// order, from the user list first, then the system list, as the driver
// manager looks. Nothing when neither list has the name with a Driver, or
// when a key or value holds ';', '{' or '}' (which not every driver reads
// in braces): then connect by the name, which also says why it fails.
std::optional<std::string> DataSourceConnectionText(const std::string& name);

// The value of a key of a SOURCENAME: of the connection string when it is
// one (holds '='; the key compared without regard to case, blanks before it
// skipped), else of the data source's entry in the lists (user list first).
// Empty when it has none.
std::string SourceKeyValue(const std::string& source, const std::string& key);
