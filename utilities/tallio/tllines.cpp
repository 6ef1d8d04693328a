/*
 * Splits text into lines by one rule: a carriage return, a line feed or the pair CRLF each end one
 * line.
 */
#include "tllines.h"

namespace tallio {

std::vector<std::string> SPLITLINES(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    // A CRLF pair counts as one break, so "a\r\nb" gives "a" and "b".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // Text after the last break forms the final line. "a\n" gives one line and "" gives none.
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

bool READLINE(std::FILE* file, std::string& line) {
  line.clear();
  int c = std::getc(file);
  if (c == EOF) return false;
  for (; c != EOF; c = std::getc(file)) {
    if (c == '\n') return true;
    if (c == '\r') {
      const int next = std::getc(file);
      // After a lone carriage return, the byte that was looked at is pushed back for the next
      // line.
      if (next != '\n' && next != EOF) std::ungetc(next, file);
      return true;
    }
    line.push_back(static_cast<char>(c));
  }
  return !std::ferror(file);
}

}  // namespace tallio
