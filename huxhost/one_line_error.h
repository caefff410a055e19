// Errors of the host program that a person reads on one line: a control
// character that came in with the input (a newline in an argument, a
// carriage return in a field) is written as an escape, so that the message
// stays one line naming file, line and field.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

// The C0 controls and DEL.
bool IsControlCharacter(char c);

// The text with each control character written as \n, \r, \t or \xHH.
std::string EscapeControlCharacters(std::string_view text);

class OneLineError : public std::runtime_error {
public:
    explicit OneLineError(const std::string& what) : std::runtime_error(EscapeControlCharacters(what)) {}
};
