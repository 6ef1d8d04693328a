// Small in-place operations on length-prefixed decoded texts (CODESTR).
#pragma once

#include <cstdint>

#include "gradex.h"

namespace gradex {

// Characters a CODESTR buffer holds.
inline constexpr uint8_t kTextCapacity = CODESIZE - 1;

// The usable length of a text: its length byte, but never more than the buffer holds.
inline uint8_t codestr_length(const CODESTR& text) {
  return text.LEN < kTextCapacity ? text.LEN : kTextCapacity;
}

// Appends c.  A full text (99 characters) is left as it is and the append fails.
bool codestr_append(CODESTR& text, uint8_t c);
// Removes and answers the last character; 0 and no change when the text is empty.
uint8_t codestr_pop_last(CODESTR& text);
// Removes and answers the first character, moving the others one place left;
// 0 and no change when the text is empty.
uint8_t codestr_pop_first(CODESTR& text);

}  // namespace gradex
