// Parsing of a GS1 element string into one result per element, its sub-field layout, its
// problem flags and the normalised text "(AI)data(AI)data...".
#pragma once

#include <cstdint>

#include "elemval.h"

namespace elemval {

// The normalised text after its length byte: out[1] .. out[kOutputEnd - 1].  Writing stops
// at the end rather than letting the length byte wrap.
class OutputText {
 public:
  static constexpr int32_t kOutputEnd = 256;

  OutputText(unsigned char* out, int32_t cursor) : out_(out), cursor_(cursor) {}

  // Appends one byte; false when the text is full and the byte was dropped.
  bool put(char c) {
    if (cursor_ >= kOutputEnd) return false;
    out_[cursor_++] = static_cast<unsigned char>(c);
    return true;
  }
  // Takes the last byte back.
  void unput() {
    if (cursor_ > 1) --cursor_;
  }
  // The text index (0 = out[1]) where the next byte goes.
  int32_t position() const { return cursor_ - 1; }
  int32_t cursor() const { return cursor_; }
  // Writes the length byte: the bytes from out[1] to the cursor.
  void finish() const {
    out_[0] = static_cast<unsigned char>(cursor_ > kOutputEnd ? 255 : cursor_ - 1);
  }

 private:
  unsigned char* out_;
  int32_t cursor_;
};

int32_t AI_Analyse(const char* data, int32_t pos, int32_t len, AI_ITEM* items, AI_FIELDS* fields,
                   int32_t count, unsigned char* out, int32_t outpos);

// Parses the element whose AI (table row ai_index) was found at pos (its opening bracket
// included); returns the input index just past the element.
int32_t AI_ParseElement(const char* data, int32_t pos, int32_t len, int32_t ai_index, AI_ITEM* item,
                        AI_FIELDS* fields, OutputText& out);
// The same for AI 23n (transitional lot number of 2n+1 digits).
int32_t AI_ParseAI23n(const char* data, int32_t pos, int32_t len, int32_t ai_index, AI_ITEM* item,
                      AI_FIELDS* fields, OutputText& out);

}  // namespace elemval
