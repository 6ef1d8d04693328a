#include "symbologies/check_methods.h"

#include <string_view>

#include "base/codestr.h"

namespace gradex {

namespace {

// Character sets whose index is the check value of a character.
constexpr std::string_view kCode39Set = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
constexpr std::string_view kCodabarSet = "0123456789-$:/.+ABCD";
static_assert(kCode39Set.size() == 43 && kCodabarSet.size() == 20);

// Entry k (from 1) of the list as a signed codeword value.
int64_t entry(Codewords cw, uint32_t k) { return static_cast<int32_t>(cw[k - 1]); }

// Value of a character code in a check-character set; 0 when it is none of them.
int32_t set_value(std::string_view set, uint32_t code) {
  if (code > 0xFF) return 0;
  const size_t i = set.find(static_cast<char>(code));
  return i == std::string_view::npos ? 0 : static_cast<int32_t>(i);
}

int32_t set_char(std::string_view set, int64_t value) {
  return static_cast<unsigned char>(set[static_cast<size_t>(value)]);
}

// a mod m in 0 .. m-1 for any sign of a.
int64_t floor_mod(int64_t a, int64_t m) {
  const int64_t r = a % m;
  return r < 0 ? r + m : r;
}

// Character at position k (from 1) of a text.
uint8_t at(const CODESTR& text, int k) { return text.TEXT[k - 1]; }

// The modulo-10 check character of the first `count` characters of a text,
// weighted 3, 1, 3, ... from the right, each as (character - '0').
int32_t mod10_of_chars(const CODESTR& text, int count) {
  int32_t s = 0;
  int weight = 3;
  for (int k = count; k >= 1; --k) {
    s = (s + weight * (at(text, k) - '0')) % 10;
    weight = 4 - weight;
  }
  return '0' + (s != 0 ? 10 - s : 0);
}

}  // namespace

int32_t parity_table_index(uint32_t bits) {
  for (size_t i = 0; i < kEanParityTable.size(); ++i)
    if (kEanParityTable[i] == bits) return static_cast<int32_t>(i);
  return -1;
}

int32_t read_codeword_from_end(Codewords cw, uint32_t k) {
  if (k >= cw.count) return -1;
  return static_cast<int16_t>(cw[cw.count - k - 1] & 0xFFFF);
}

int32_t weighted_sum_mod(Codewords cw, uint32_t first, uint32_t last, int32_t max_weight,
                         int32_t m) {
  int64_t sum = 0;
  int32_t weight = 1;
  for (uint32_t k = last; k >= first && k >= 1 && k <= cw.count; --k) {
    sum += weight * entry(cw, k);
    weight = weight >= max_weight ? 1 : weight + 1;
  }
  return static_cast<int32_t>(sum % m);
}

int32_t msi_mod10_digit(const uint32_t* digits, uint32_t count) {
  int64_t sum = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const int64_t d = static_cast<int32_t>(digits[i]);
    const bool doubled = (count - 1 - i) % 2 == 0;
    sum += doubled ? (d < 5 ? 2 * d : 2 * d - 9) : d;
  }
  const int64_t r = 10 - sum % 10;
  return static_cast<int32_t>(r == 10 ? 0 : r);
}

int32_t msi_mod11_digit(const uint32_t* digits, uint32_t count) {
  int64_t sum = 0;
  int32_t weight = 2;
  for (uint32_t i = count; i-- > 0;) {
    sum += weight * static_cast<int64_t>(static_cast<int32_t>(digits[i]));
    weight = weight == 7 ? 2 : weight + 1;
  }
  return static_cast<int32_t>((11 - floor_mod(sum, 11)) % 11);
}

// --- EAN/UPC ------------------------------------------------------------------

int32_t ean_check_digit(Codewords, const CODESTR& text) {
  const int len = codestr_length(text);
  if (len < 2) return -1;
  int32_t odd = 0;
  int32_t even = 0;
  int walked = 0;
  // Positions count from 1; the check digit (last before a space, or last of
  // the text) is not walked.
  for (int pos = 1; pos < len && at(text, pos + 1) != ' '; ++pos) {
    const uint8_t c = at(text, pos);
    if (c == 0xFF) return -1;
    if (c >= '0' && c <= '9') (pos % 2 ? odd : even) += c - '0';
    walked = pos;
  }
  if (walked % 2)
    odd *= 3;
  else
    even *= 3;
  const int32_t s = (odd + even) % 10;
  return '0' + (s != 0 ? 10 - s : 0);
}

int32_t ean_read_check_digit(Codewords, const CODESTR& text) {
  const int len = codestr_length(text);
  if (len == 0) return -1;
  auto before_space = [&](int k) { return at(text, k + 1) == ' ' ? at(text, k) : -1; };
  switch (len) {
    case 8:
      return at(text, 8);
    case 11:
    case 14:
      return before_space(8);
    case 13:
      return at(text, 13);
    case 16:
    case 19:
      return before_space(13);
    default:
      if (len > 8 && at(text, 9) == ' ') return at(text, 8);
      if (len > 13 && at(text, 14) == ' ') return at(text, 13);
      return at(text, len);
  }
}

namespace {

// Add-on digits stand in entries 17, 19, ... of a 19- or 25-codeword decode.
constexpr uint32_t kAddonFirstDigit = 17;
uint32_t addon_digits(Codewords cw) {
  if (cw.count == 19) return 2;
  if (cw.count == 25) return 5;
  return 0;
}
uint32_t addon_digit(Codewords cw, uint32_t i) { return cw[kAddonFirstDigit + 2 * i - 1] & 0xF; }
uint32_t addon_odd(Codewords cw, uint32_t i) {
  return (cw[kAddonFirstDigit + 2 * i - 1] & 0x10) ? 1 : 0;
}

}  // namespace

int32_t addon_parity_calc(Codewords cw, const CODESTR&) {
  const uint32_t digits = addon_digits(cw);
  if (digits == 2) return static_cast<int32_t>((addon_odd(cw, 0) * 2 + addon_odd(cw, 1)) ^ 3);
  if (digits == 5) {
    uint32_t bits = 0;
    for (uint32_t i = 0; i < 5; ++i) bits = bits * 2 + addon_odd(cw, i);
    return parity_table_index(bits);
  }
  return CDNOCHK;
}

int32_t addon_parity_read(Codewords cw, const CODESTR&) {
  const uint32_t digits = addon_digits(cw);
  if (digits == 2) return static_cast<int32_t>((10 * addon_digit(cw, 0) + addon_digit(cw, 1)) % 4);
  if (digits == 5) {
    const uint32_t odd_places = addon_digit(cw, 0) + addon_digit(cw, 2) + addon_digit(cw, 4);
    const uint32_t even_places = addon_digit(cw, 1) + addon_digit(cw, 3);
    return static_cast<int32_t>((3 * odd_places + 9 * even_places) % 10);
  }
  return CDNOCHK;
}

// --- Code 39 ------------------------------------------------------------------

namespace {

// Data characters of a Code 39 list: entries 2 .. n-2 (start, check and stop
// left out).  `weighted`: the rightmost weighs 1, the next 2, ... (mod 43).
int32_t code39_check(Codewords cw, bool weighted) {
  int64_t sum = 0;
  int64_t weight = 1;
  for (uint32_t k = cw.count >= 2 ? cw.count - 2 : 0; k >= 2; --k) {
    sum += (weighted ? weight : 1) * set_value(kCode39Set, cw[k - 1]);
    weight = (weight + 1) % 43;
  }
  return set_char(kCode39Set, sum % 43);
}

}  // namespace

int32_t mod43_check(Codewords cw, const CODESTR&) { return code39_check(cw, false); }
int32_t weighted_mod43_check(Codewords cw, const CODESTR&) { return code39_check(cw, true); }

// --- ITF ----------------------------------------------------------------------

int32_t mod10_text_check(Codewords, const CODESTR& text) {
  const int len = codestr_length(text);
  if (len < 2) return -1;
  return mod10_of_chars(text, len - 1);
}

int32_t read_last_char(Codewords, const CODESTR& text) {
  const int len = codestr_length(text);
  return len == 0 ? -1 : at(text, len);
}

// --- Codabar ------------------------------------------------------------------

int32_t codabar_mod16_check(Codewords cw, const CODESTR&) {
  int32_t sum = 0;
  for (uint32_t k = 1; k <= cw.count; ++k)
    if (k + 1 != cw.count) sum += set_value(kCodabarSet, cw[k - 1]);
  return set_char(kCodabarSet, (16 - sum % 16) % 16);
}

// --- Code 128 -----------------------------------------------------------------

int32_t code128_mod103_check(Codewords cw, const CODESTR&) {
  if (cw.count == 0) return 0;
  int64_t sum = entry(cw, 1);
  for (uint32_t i = 1; i + 3 <= cw.count; ++i) sum += i * entry(cw, i + 1);
  return static_cast<int32_t>(sum % 103);
}

// --- GS1 DataBar --------------------------------------------------------------

namespace {
constexpr int kGtinLength = 14;
constexpr uint32_t kPatternCodeword = 1u << 31;
constexpr uint32_t kExpandedCodeword = 1u << 28;

// Only the text of an omnidirectional or Limited symbol is a GTIN: an
// Expanded element string of 14 characters (an AI and its data) carries no
// check digit of its own, and neither does a text that is not all digits.
bool is_gtin_text(Codewords cw, const CODESTR& text) {
  if (text.LEN != kGtinLength) return false;
  if (cw.count >= 3 && (cw[2] & kPatternCodeword) && (cw[2] & kExpandedCodeword)) return false;
  for (int k = 1; k <= kGtinLength; ++k)
    if (at(text, k) < '0' || at(text, k) > '9') return false;
  return true;
}
}  // namespace

int32_t gtin14_check_calc(Codewords cw, const CODESTR& text) {
  if (!is_gtin_text(cw, text)) return CDNOCHK;
  return mod10_of_chars(text, kGtinLength - 1) - '0';
}

int32_t gtin14_check_read(Codewords cw, const CODESTR& text) {
  if (!is_gtin_text(cw, text)) return CDNOCHK;
  return at(text, kGtinLength) - '0';
}

// --- MSI ----------------------------------------------------------------------

int32_t msi_mod10_check(Codewords cw, const CODESTR&) {
  // Digits: entries 2 .. n-2 (start, check digit and stop left out).
  if (cw.count < 4) return msi_mod10_digit(nullptr, 0);
  return msi_mod10_digit(cw.words + 1, cw.count - 3);
}

int32_t msi_mod11_check(Codewords cw, const CODESTR&) {
  // Digits: entries 2 .. n-3; entry n-2 is the modulo-11 check digit of a
  // symbol that carries modulo 11 then modulo 10.
  if (cw.count < 5) return msi_mod11_digit(nullptr, 0);
  return msi_mod11_digit(cw.words + 1, cw.count - 4);
}

// --- Code 93 ------------------------------------------------------------------

namespace {
constexpr int32_t kCode93Modulus = 47;
}

int32_t code93_c_check(Codewords cw, const CODESTR&) {
  if (cw.count < 4) return 0;
  return weighted_sum_mod(cw, 2, cw.count - 3, 20, kCode93Modulus);
}

int32_t code93_k_check(Codewords cw, const CODESTR&) {
  if (cw.count < 3) return 0;
  return weighted_sum_mod(cw, 2, cw.count - 2, 15, kCode93Modulus);
}

// --- Reads and the empty method ------------------------------------------------

int32_t read_codeword_n_minus_1(Codewords cw, const CODESTR&) {
  return read_codeword_from_end(cw, 1);
}
int32_t read_codeword_n_minus_2(Codewords cw, const CODESTR&) {
  return read_codeword_from_end(cw, 2);
}

int32_t check_not_implemented(Codewords, const CODESTR&) { return CDNOCHK; }

}  // namespace gradex
