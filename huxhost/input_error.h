// The one kind of error that bad input to the host program raises: a file
// that cannot be read or written, or a line that does not parse. Its text
// names the file, and the line when there is one, so that a person can go
// straight to the place.
#pragma once

#include <string>

#include "huxhost/one_line_error.h"

class InputError : public OneLineError {
public:
    using OneLineError::OneLineError;
};

// "<file>: <what>"
inline InputError FileError(const std::string& file, const std::string& what)
{
    return InputError(file + ": " + what);
}

// "<file>:<line>: <what>"
inline InputError LineError(const std::string& file, int line, const std::string& what)
{
    return InputError(file + ":" + std::to_string(line) + ": " + what);
}
