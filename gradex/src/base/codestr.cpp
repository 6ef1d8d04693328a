/*
 * Edits a length-prefixed text in place; codestr_length clamps the length byte to 99, so reads and
 * moves stay inside the buffer.
 */
#include "base/codestr.h"

#include <cstring>

namespace gradex {

bool codestr_append(CODESTR& text, uint8_t c) {
  if (text.LEN >= kTextCapacity) return false;
  text.TEXT[text.LEN] = c;
  ++text.LEN;
  return true;
}

uint8_t codestr_pop_last(CODESTR& text) {
  const uint8_t n = codestr_length(text);
  if (n == 0) return 0;
  const uint8_t c = text.TEXT[n - 1];
  text.LEN = n - 1;
  return c;
}

uint8_t codestr_pop_first(CODESTR& text) {
  const uint8_t n = codestr_length(text);
  if (n == 0) return 0;
  const uint8_t c = text.TEXT[0];
  // Moves the n - 1 remaining characters down one place.
  std::memmove(text.TEXT, text.TEXT + 1, n - 1);
  text.LEN = n - 1;
  return c;
}

}  // namespace gradex
