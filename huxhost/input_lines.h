// The lines of a hand-written input file that carry data: numbered from 1 as
// an editor shows them, with the comment ('#' to the end of the line), a
// trailing carriage return and a leading byte-order mark removed; blank and
// comment-only lines are left out.
#pragma once

#include <string>
#include <vector>

struct InputLine {
    int number = 0;
    std::string text;  // without comment, without surrounding blanks
};

std::vector<InputLine> DataLines(const std::string& fileText);
