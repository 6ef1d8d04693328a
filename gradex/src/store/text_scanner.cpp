/*
 * Implements TextScanner over a byte view with one read position. peek and get turn CR LF into a
 * single '\n', and every skip and read is built on them. Numbers are parsed with ASCII tests and
 * std::from_chars, so the process locale never enters. Only out-of-range floats go through
 * strtof_l with a private "C" locale. A reader that finds no number restores the start position,
 * sign included.
 */
#include "store/text_scanner.h"

#include <locale.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace gradex {

namespace {

int digit_value(int c, int base) {
  // Any character outside the base gives -1. That includes peek's -1 at the end, and 'a' in base
  // 10, whose value 10 is not below 10.
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  return v < base ? v : -1;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_name_char(char c) {
  return (c >= '0' && c <= '9') || (lower(c) >= 'a' && lower(c) <= 'z') || c == '_';
}

// strtof in the "C" locale, for the rare values from_chars reports as out
// of range (it then leaves the value unset; strtof gives infinity or zero).
float c_locale_strtof(const std::string& token) {
  // The locale is created once, on first use, and kept for the life of the process; if creation
  // fails, every call returns 0.
  static locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  if (c_locale == locale_t{}) return 0.0f;
  return strtof_l(token.c_str(), nullptr, c_locale);
}

}  // namespace

int TextScanner::peek() const {
  if (pos_ >= data_.size()) return -1;
  const char c = data_[pos_];
  // A lone CR is returned as '\r'; only the CR LF pair reads as '\n'.
  if (c == '\r' && pos_ + 1 < data_.size() && data_[pos_ + 1] == '\n') return '\n';
  return static_cast<unsigned char>(c);
}

int TextScanner::get() {
  const int c = peek();
  if (c < 0) return c;
  pos_ += (data_[pos_] == '\r' && c == '\n') ? 2 : 1;
  return c;
}

void TextScanner::skip_space() {
  while (is_c_space(peek())) get();
}

void TextScanner::skip_rest_of_blank_line() {
  for (int c = peek(); is_c_space(c); c = peek()) {
    get();
    if (c == '\n') return;
  }
}

void TextScanner::skip_blanks() {
  for (int c = peek(); is_c_space(c) && c != '\n'; c = peek()) get();
}

bool TextScanner::read_piece(size_t max_chars, std::string& piece) {
  piece.clear();
  if (at_end()) return false;
  // With max_chars 3, abcd followed by CR LF yields "abc". With max_chars 8 it yields "abcd" and a
  // '\n', because the CR LF counts and is stored as one character.
  while (piece.size() < max_chars) {
    const int c = get();
    if (c < 0) break;
    piece.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  return true;
}

std::optional<int64_t> TextScanner::read_integer(int base) {
  const size_t start = pos_;
  bool negative = false;
  if (peek() == '+' || peek() == '-') negative = get() == '-';
  // The 0x prefix is skipped only when a hex digit follows it, so 0xg reads as 0 and stops at the
  // 'x'.
  if (base == 16 && peek() == '0' && pos_ + 2 < data_.size() && lower(data_[pos_ + 1]) == 'x' &&
      digit_value(static_cast<unsigned char>(data_[pos_ + 2]), 16) >= 0)
    pos_ += 2;
  if (digit_value(peek(), base) < 0) {
    pos_ = start;
    return std::nullopt;
  }
  constexpr uint64_t kLimit = uint64_t{1} << 63;  // magnitude of INT64_MIN
  uint64_t magnitude = 0;
  for (int d = digit_value(peek(), base); d >= 0; d = digit_value(peek(), base)) {
    get();
    // magnitude * base + d stays at or below 2^63 exactly when magnitude <= (2^63 - d) / base.
    // Past that, the value sticks at 2^63 while the remaining digits are still consumed.
    if (magnitude <= (kLimit - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base))
      magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    else
      magnitude = kLimit;
  }
  // 2^63 is the one magnitude a negative number can reach exactly, and it gives INT64_MIN; a
  // positive number of that size saturates to INT64_MAX.
  if (negative) return magnitude >= kLimit ? std::numeric_limits<int64_t>::min()
                                           : -static_cast<int64_t>(magnitude);
  return magnitude >= kLimit ? std::numeric_limits<int64_t>::max()
                             : static_cast<int64_t>(magnitude);
}

bool TextScanner::starts_with_nocase(std::string_view word) const {
  if (data_.size() - pos_ < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (lower(data_[pos_ + i]) != word[i]) return false;
  return true;
}

std::optional<float> TextScanner::read_special_float(bool negative) {
  const float sign = negative ? -1.0f : 1.0f;
  // Older Windows libraries print NaN and infinity as 1.#QNAN, 1.#IND, 1.#INF.
  if (data_.substr(pos_, 3) == "1.#") {
    struct Spelling {
      std::string_view word;
      bool infinite;
    };
    constexpr Spelling kSpellings[] = {{"qnan", false}, {"snan", false}, {"ind", false},
                                       {"inf", true}};
    const size_t mark = pos_;
    pos_ += 3;
    for (const Spelling& s : kSpellings) {
      if (!starts_with_nocase(s.word)) continue;
      pos_ += s.word.size();
      while (digit_value(peek(), 10) >= 0) get();
      return s.infinite ? sign * std::numeric_limits<float>::infinity()
                        : std::copysign(std::numeric_limits<float>::quiet_NaN(), sign);
    }
    pos_ = mark;
    return std::nullopt;  // an ordinary "1." follows
  }
  if (starts_with_nocase("nan")) {
    pos_ += 3;
    if (peek() == '(') {
      size_t end = pos_ + 1;
      while (end < data_.size() && is_name_char(data_[end])) ++end;
      // The parenthesised payload is consumed only when a closing ')' follows the name characters;
      // otherwise reading stops at the '('.
      if (end < data_.size() && data_[end] == ')') pos_ = end + 1;
    }
    return std::copysign(std::numeric_limits<float>::quiet_NaN(), sign);
  }
  if (starts_with_nocase("inf")) {
    pos_ += starts_with_nocase("infinity") ? 8 : 3;
    return sign * std::numeric_limits<float>::infinity();
  }
  return std::nullopt;
}

std::optional<float> TextScanner::read_float() {
  const size_t start = pos_;
  bool negative = false;
  if (peek() == '+' || peek() == '-') negative = get() == '-';
  if (std::optional<float> special = read_special_float(negative)) return special;
  const int c = peek();
  // from_chars accepts no sign, so the sign was read above and is applied to the result at the
  // end.
  if (!(digit_value(c, 10) >= 0 || c == '.')) {
    pos_ = start;
    return std::nullopt;
  }
  const char* first = data_.data() + pos_;
  const char* last = data_.data() + data_.size();
  float value = 0.0f;
  const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
  if (ec == std::errc::invalid_argument) {
    pos_ = start;
    return std::nullopt;
  }
  if (ec == std::errc::result_out_of_range) value = c_locale_strtof(std::string(first, ptr));
  pos_ += static_cast<size_t>(ptr - first);
  return negative ? -value : value;
}

}  // namespace gradex
