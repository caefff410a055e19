// Whole-file reading and writing for the host program's input and output
// files. Failures raise an InputError naming the file and the reason.
#pragma once

#include <string>

std::string ReadTextFile(const std::string& path);
void WriteTextFile(const std::string& path, const std::string& text);
