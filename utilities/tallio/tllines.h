// Line reading for templates, input lists and script files: a carriage
// return, a line feed or both end a line; the break is not part of it.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace tallio {

// Every line of a text; a break at the very end does not start another line.
std::vector<std::string> SPLITLINES(std::string_view text);

// Reads the next line of `file` into `line`; false at the end of the file
// (with nothing read) or on a read error (ferror tells which).
bool READLINE(std::FILE* file, std::string& line);

}  // namespace tallio
