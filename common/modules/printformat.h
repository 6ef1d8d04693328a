// printformat - printf-style formatting into a std::string of bounded length.
//
// FORMATBOUNDED(fmt, args...) gives what snprintf writes into a buffer of
// CAPACITY bytes: the formatted text, cut after CAPACITY - 1 characters when
// it is longer, and "" when the format fails.  The length comes from what
// was written, never from the length snprintf would have needed.
#ifndef GRADEX_COMMON_PRINTFORMAT_H
#define GRADEX_COMMON_PRINTFORMAT_H

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>

namespace printformat {

inline constexpr std::size_t CAPACITY = 128;

template <typename... Args>
std::string FORMATBOUNDED(const char* fmt, Args... args) {
  char buf[CAPACITY];
  const int n = std::snprintf(buf, sizeof buf, fmt, args...);
  return std::string(buf,
                     static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof buf) - 1)));
}

}  // namespace printformat

#endif
