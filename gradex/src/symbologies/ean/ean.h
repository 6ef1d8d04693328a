// The EAN/UPC decoder: EAN-13, UPC-A (read as EAN-13), EAN-8 and UPC-E, each
// with or without a 2- or 5-digit add-on, in either sweep direction.
//
// Codeword lists (entry 1 is words[0]):
//   EAN-13 / UPC-A  15: start guard, 6 left digits, centre guard, 6 right digits, end guard
//   EAN-8           11: start guard, 4 left digits, centre guard, 4 right digits, end guard
//   UPC-E            8: start guard, 6 digits, UPC-E end guard
//   + 2-digit add-on 19: fillers (58) up to entry 15, add-on guard, digit, delimiter, digit
//   + 5-digit add-on 25: as above with three more delimiter/digit pairs
// Digit codewords: low four bits the digit, 0x10 odd parity (set A), 0x20
// read in the right half, 0x30 a right-half digit (set C).
#pragma once

#include <cstdint>

#include "gradex.h"
#include "symbologies/symbology.h"

namespace gradex {

// EAN/UPC configuration FLAGS bits.
// Bit 0: UPC-E reads stand without the finder's UPC-E quiet-zone test.
inline constexpr int32_t kEanFlagUpceWithoutQuietTest = 1;
// The plain symbol beside an add-on decode counts as agreeing, but its own
// decode does not pass.
inline constexpr int32_t kEanFlagPlainBesideAddonFails = 2;

// The EAN/UPC descriptor with its eight operations and check methods.
const SYMBDESC_T& ean_descriptor();

// What grading asks of EAN/UPC (ean_grading.cpp).
extern const GradingRules kEanGradingRules;

// --- Descriptor operations -----------------------------------------------------

InitOp ean_init;
ExitOp ean_exit;
// Each character's margin from the decoder's decision boundaries.
CharMarginsOp ean_char_margins;
// Start result bits: 0x03 EAN-8/EAN-13, 0x04 EAN-13, 0x08 UPC-E forwards,
// 0x10 / 0x20 / 0x40 add-on first (2 digits before UPC-E / before EAN-8 or
// EAN-13 / 5 digits before any), 0x80 UPC-E swept from its end guard.
TestStartOp ean_test_start;
ReadOp ean_read;
ValidateOp ean_validate;
BuildTextOp ean_build_text;
CharModulesOp ean_char_modules;
AnalyseCharsOp ean_analyse_chars;

// --- Reading helpers (the element ring they are handed) ---------------------------

inline constexpr int32_t EAN_START_FORWARD = 0x0F;
inline constexpr int32_t EAN_START_UPCE_ADDON2 = 0x10;
inline constexpr int32_t EAN_START_ADDON2 = 0x20;
inline constexpr int32_t EAN_START_ADDON5 = 0x40;
inline constexpr int32_t EAN_START_UPCE_REVERSED = 0x80;

// One digit of four elements from q: d 1 or 2 (2: the digit was swept in
// reverse and is read without reordering), r reads the four widths in
// reverse order, c is the ink-spread correction in sixteenths of a module.
// The codeword, or -1.
uint32_t ean_decode_digit(const ElementRing& ring, int32_t q, int32_t d, bool r, int32_t c);
// (W(q+k1) - W(q+k2) + W(q+k3) - W(q+k4)) * 32 / their sum; 0 for a zero sum.
int32_t ink_correction(const ElementRing& ring, int32_t q, int32_t k1, int32_t k2, int32_t k3, int32_t k4);

enum class QuietSide { kAfter, kBefore };
// Quiet-zone test of the element at q against n modules estimated at q + o.
bool ean_quiet_zone(const ElementRing& ring, int32_t q, int32_t o, QuietSide side, int32_t n, int32_t mode);

// The variant readers worth trying (bit i selects entry i of the variant table).
uint32_t ean_candidates(const ElementRing& ring, int32_t start_bits, int32_t s, int32_t e, int32_t struc);

// --- Text helpers ------------------------------------------------------------------

// The UPC-E check digit 0..9 from the parity of the digits in entries 2-7,
// -1 when the parity pattern has none.
int32_t upce_check_digit(Codewords codes);
// The twelve UPC-A characters of a UPC-E symbol (number system, expansion,
// check digit); answers 0 or a decoder error code.
int32_t upce_expand(Codewords codes, uint8_t out[12]);

// --- Character analysis helpers ------------------------------------------------------

// Digit value from the classes of its two edge distances (T1, T2) and the
// modules its bars cover; -1 when the classes fit no digit.
int32_t ean_digit_mapper(const uint16_t* classes, float bar_modules);
// Decodability of a digit analysed by decode_similar_edges (RT, TN, TI set).
float ean_digit_decodability(const CHARINFO_T& ci);
// Decodability of guard distances against the thresholds 1.5 and 2.5 modules
// of a neighbouring digit whose four elements sum to d.
float guard_decodability(const float* distances, int count, float d);

}  // namespace gradex
