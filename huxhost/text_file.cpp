/*
 * Moves whole files in binary mode, so bytes and line ends stay as they are, and turns stream
 * failures into a FileError.
 */
#include "huxhost/text_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "huxhost/input_error.h"

namespace {

std::string Reason(int error)
{
    return std::strerror(error);
}

}  // namespace

std::string ReadTextFile(const std::string& path)
{
    std::error_code ec;
    // Opening a directory for reading can succeed, so it is ruled out first.
    if (std::filesystem::is_directory(path, ec)) throw FileError(path, "cannot read: is a directory");
    // Cleared so that a value found afterwards does not stem from an earlier call.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FileError(path, "cannot open: " + Reason(errno != 0 ? errno : ENOENT));
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw FileError(path, "cannot read: " + Reason(errno != 0 ? errno : EIO));
    return text.str();
}

void WriteTextFile(const std::string& path, const std::string& text)
{
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw FileError(path, "cannot create: " + Reason(errno != 0 ? errno : EACCES));
    out << text;
    // Closing flushes the buffer, so a late failure such as a full disk shows in the check below.
    out.close();
    if (!out) throw FileError(path, "cannot write: " + Reason(errno != 0 ? errno : EIO));
}
