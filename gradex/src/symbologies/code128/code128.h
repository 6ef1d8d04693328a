// Code 128 decoder: the eight operations of the "Code 128" descriptor.
//
// Codewords: 0 to 102 the data values, 103/104/105 start A/B/C, 106 stop
// (ISO/IEC 15417:2007, Table 1), 107 the stop seen from its far end, -1
// undecodable.  Besides the published symbology the decoder reads a special
// short mode of this system's own: a two-element special start (codeword
// 208), exactly five characters and a one-element special stop (codeword
// 209).
//
// Start results: 1 forwards, 2 reversed, 5 special forwards, 6 special
// reversed (bit 2 marks the special mode).
#pragma once

#include <cstdint>

#include "base/element_ring.h"
#include "symbologies/symbology.h"

namespace gradex {

// Code 128 configuration FLAGS bits.
inline constexpr int32_t kC128FlagNoPackingCheck = 2;
inline constexpr int32_t kC128FlagSpecialMode = 4;
// With the special mode: a special symbol whose check character is one
// above the calculated one passes the check.
inline constexpr int32_t kC128FlagSpecialCheckPlusOne = 8;
inline constexpr int32_t kC128FlagSpecialAnyLength = 16;

inline constexpr int32_t kC128SpecialStart = 208;
inline constexpr int32_t kC128SpecialStop = 209;
// The modulus of the check character (ISO/IEC 15417:2007, symbol check
// character).
inline constexpr int32_t kC128CheckModulus = 103;

// The character of six elements from ring position q, read forwards when
// direction is odd and laid down backwards otherwise; -1 when none fits.
int32_t c128_decode_char(const ElementRing& ring, int32_t q, int32_t direction);
// Whether a character width c is out of line with the previous one p.
bool c128_width_mismatch(uint16_t c, uint16_t p);
// Start test of the special short mode: 5, 6 or 0.
int32_t c128_special_start(const ElementRing& ring, int32_t p, int32_t start);

TestStartOp c128_test_start;
ReadOp c128_read;
ValidateOp c128_validate;
BuildTextOp c128_build_text;
CharModulesOp c128_char_modules;
AnalyseCharsOp c128_analyse_chars;
// The check exemption of the special mode (FLAGS bits 4 and 8).
TolerateOp c128_tolerate;
InitOp c128_init;
ExitOp c128_exit;
// Each character's margin from the decoder's decision boundaries.
CharMarginsOp c128_char_margins;

// Codewords the reference encoder needs for a text (start, set changes,
// shifts, data, check and stop); 0 for an empty text.
int32_t c128_reference_count(const uint8_t* text, uint32_t length);

// Analysis mapper: the four similar-edge classes and the estimated bar
// modules; the value or -1.
int32_t c128_mapper(const uint16_t* classes, float bar_modules);
// Decodability V of an analysed character.
void c128_decodability(CHARINFO_T& ci);

// Analyses the scan's element records as a symbol in the special short
// mode or not (the scan's own decode decides which in c128_analyse_chars).
int32_t c128_analyse_elements(ANSISCAN_T* asp, ANSIINFO_T* aip, bool special);

// The complete descriptor, check methods included.
const SYMBDESC_T& code128_descriptor();

}  // namespace gradex
