// A reader over the bytes of a scan file that behaves like a text-mode
// stream: CR LF is read as one line break ('\n'), everything else as it is.
// Numbers are parsed without regard to the process locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gradex {

// White space as the "C" locale's isspace sees it.
constexpr bool is_c_space(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

class TextScanner {
 public:
  explicit TextScanner(std::string_view bytes) : data_(bytes) {}

  bool at_end() const { return pos_ >= data_.size(); }
  // The next character (CR LF as '\n'), or -1 at the end.
  int peek() const;
  int get();

  // Raw byte positions, for returning to a noted place.
  size_t position() const { return pos_; }
  void seek(size_t pos) { pos_ = pos < data_.size() ? pos : data_.size(); }
  size_t remaining() const { return data_.size() - pos_; }
  // The bytes from the current position to the end, untranslated.
  std::string_view raw_rest() const { return data_.substr(pos_); }

  void skip_space();
  // Skips white space up to and including the first line break; stops
  // before any other character.
  void skip_rest_of_blank_line();
  // Skips white space other than line breaks.
  void skip_blanks();

  // Reads a piece as a 'max_chars + 1'-byte line buffer would: at most
  // max_chars characters, ending early after a line break.  False at the end.
  bool read_piece(size_t max_chars, std::string& piece);

  // An optionally signed integer in base 10 or 16 (16 accepts a "0x"
  // prefix); digits beyond the 64-bit range saturate.  Nothing is consumed
  // when no digit follows.
  std::optional<int64_t> read_integer(int base);
  // A decimal floating-point number, "nan"/"inf"/"infinity" in any case,
  // or one of the spellings "1.#QNAN", "1.#SNAN", "1.#IND", "1.#INF" of
  // older Windows libraries (with their trailing digits).  Values beyond
  // the float range become infinity or zero.
  std::optional<float> read_float();

 private:
  bool starts_with_nocase(std::string_view word) const;
  std::optional<float> read_special_float(bool negative);

  std::string_view data_;
  size_t pos_ = 0;
};

}  // namespace gradex
