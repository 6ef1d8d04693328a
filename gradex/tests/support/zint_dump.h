// Element widths from the module rows that the reference encoder zint prints
// with --dump (hexadecimal, most significant bit first, 1 = dark module).
#pragma once

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "gradex.h"

namespace zint_dump {

// The modules of one dumped row, as '1' (dark) and '0' (light).
inline std::string modules(std::string_view hex) {
  std::string bits;
  for (char c : hex) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) continue;
    const int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                                                                : std::tolower(c) - 'a' + 10;
    for (int b = 3; b >= 0; --b) bits += ((v >> b) & 1) ? '1' : '0';
  }
  return bits;
}

// Run lengths in modules from the first to the last dark module: bar, space,
// bar, ...
inline std::vector<float> runs(std::string_view hex) {
  const std::string bits = modules(hex);
  const size_t first = bits.find('1');
  const size_t last = bits.rfind('1');
  std::vector<float> widths;
  if (first == std::string::npos) return widths;
  for (size_t i = first; i <= last;) {
    size_t j = i;
    while (j <= last && bits[j] == bits[i]) ++j;
    widths.push_back(static_cast<float>(j - i));
    i = j;
  }
  return widths;
}

// Print gain: every bar wider by g modules and every space narrower by g, the
// first width being a bar.
inline std::vector<float> with_gain(std::vector<float> widths, float g) {
  for (size_t i = 0; i < widths.size(); ++i) widths[i] += (i % 2 == 0) ? g : -g;
  return widths;
}

// Element records of the analysis carrying the given widths.
inline std::vector<BARINFO_T> elements(const std::vector<float>& widths) {
  std::vector<BARINFO_T> records(widths.size());
  for (size_t i = 0; i < widths.size(); ++i) records[i].WIDTH = widths[i];
  return records;
}

}  // namespace zint_dump
