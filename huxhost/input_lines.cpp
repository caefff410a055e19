/*
 * Walks one view along the caller's string, cutting a line off the front each time, and copies
 * text only for lines that still hold data once comment and blanks are gone.
 */
#include "huxhost/input_lines.h"

#include <string_view>

#include "huxhost/text_fields.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view WithoutComment(std::string_view line)
{
    const size_t hash = line.find('#');
    return hash == std::string_view::npos ? line : line.substr(0, hash);
}

}  // namespace

std::vector<InputLine> DataLines(const std::string& fileText)
{
    std::string_view rest = fileText;
    if (rest.starts_with(kByteOrderMark)) rest.remove_prefix(kByteOrderMark.size());
    std::vector<InputLine> lines;
    // Skipped lines are counted too: "a\n\n#x\nb" gives the numbers 1 and 4.
    for (int number = 1; !rest.empty(); ++number) {
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        const std::string_view data = TrimBlanks(WithoutComment(line));
        if (!data.empty()) lines.push_back({number, std::string(data)});
    }
    return lines;
}
