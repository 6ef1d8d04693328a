// The calculation and reading functions of the symbologies' check-character
// methods, and the EAN/UPC parity table.
//
// Codeword functions see the list in symbol order as Codewords: cw[0] is the
// first codeword (the start character for Code 39, Codabar, Code 128, MSI and
// Code 93), cw[count - 1] the last (their stop character).  Below, "entry k"
// counts from 1, so entry k is cw[k - 1] and n is the count.  Text functions
// see the decoded text.  Every function answers a 32-bit value; CDNOCHK (-2)
// from a calculation means the method does not apply to this symbol.  None
// reads outside the codewords or the text, whatever their length.
#pragma once

#include <array>
#include <cstdint>

#include "symbologies/symbology.h"

namespace gradex {

namespace detail {
// Five parity letters (O odd, E even), the first digit in bit 4.
constexpr uint8_t parity_bits(const char* letters) {
  uint8_t bits = 0;
  for (int i = 0; i < 5; ++i) bits = static_cast<uint8_t>(bits * 2 + (letters[i] == 'O' ? 1 : 0));
  return bits;
}
}  // namespace detail

// Parity patterns of the 5-digit add-on by check value (1 = odd, set A); the
// same patterns give the number-system digit of a UPC-E symbol.
inline constexpr std::array<uint8_t, 10> kEanParityTable = {
    detail::parity_bits("EEOOO"), detail::parity_bits("EOEOO"), detail::parity_bits("EOOEO"),
    detail::parity_bits("EOOOE"), detail::parity_bits("OEEOO"), detail::parity_bits("OOEEO"),
    detail::parity_bits("OOOEE"), detail::parity_bits("OEOEO"), detail::parity_bits("OEOOE"),
    detail::parity_bits("OOEOE"),
};
static_assert(kEanParityTable[0] == 0x07 && kEanParityTable[9] == 0x1A);

// The first index of kEanParityTable holding `bits`, -1 when none does.
int32_t parity_table_index(uint32_t bits);

// Low 16 bits of entry n - k, sign-extended; -1 when there is no such entry.
int32_t read_codeword_from_end(Codewords cw, uint32_t k);
// Weighted sum modulo m of entries first .. last: the entry `last` weighs 1,
// the one before 2, ... up to max_weight, then 1 again.
int32_t weighted_sum_mod(Codewords cw, uint32_t first, uint32_t last, int32_t max_weight,
                         int32_t m);

// Check digits of a digit run (values 0..9, most significant first).
// MSI modulo 10: the rightmost digit and every second one leftwards doubled.
int32_t msi_mod10_digit(const uint32_t* digits, uint32_t count);
// MSI modulo 11: weights 2..7 repeating from the rightmost digit; (11 - sum
// mod 11) mod 11, which is 10 for some runs.
int32_t msi_mod11_digit(const uint32_t* digits, uint32_t count);

// EAN/UPC (text).
int32_t ean_check_digit(Codewords cw, const CODESTR& text);
int32_t ean_read_check_digit(Codewords cw, const CODESTR& text);
// EAN/UPC add-on parity (codewords of a 19- or 25-codeword decode).
int32_t addon_parity_calc(Codewords cw, const CODESTR& text);
int32_t addon_parity_read(Codewords cw, const CODESTR& text);
// Code 39 (character codes).
int32_t mod43_check(Codewords cw, const CODESTR& text);
int32_t weighted_mod43_check(Codewords cw, const CODESTR& text);
// ITF (text).
int32_t mod10_text_check(Codewords cw, const CODESTR& text);
int32_t read_last_char(Codewords cw, const CODESTR& text);
// Codabar (character codes).
int32_t codabar_mod16_check(Codewords cw, const CODESTR& text);
// Code 128 (codeword values).
int32_t code128_mod103_check(Codewords cw, const CODESTR& text);
// GS1 DataBar GTIN check digit (text of 14 characters).
int32_t gtin14_check_calc(Codewords cw, const CODESTR& text);
int32_t gtin14_check_read(Codewords cw, const CODESTR& text);
// MSI (digit values between start 123 and stop 125).
int32_t msi_mod10_check(Codewords cw, const CODESTR& text);
int32_t msi_mod11_check(Codewords cw, const CODESTR& text);
// Code 93 (character values 0..46).
int32_t code93_c_check(Codewords cw, const CODESTR& text);
int32_t code93_k_check(Codewords cw, const CODESTR& text);
// read_codeword_from_end with k = 1 and k = 2: the READ of most codeword methods.
int32_t read_codeword_n_minus_1(Codewords cw, const CODESTR& text);
int32_t read_codeword_n_minus_2(Codewords cw, const CODESTR& text);
// A method without a calculation: CDNOCHK.
int32_t check_not_implemented(Codewords cw, const CODESTR& text);

}  // namespace gradex
