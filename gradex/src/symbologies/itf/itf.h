// ITF (Interleaved 2 of 5) decoder: the eight operations of the "ITF"
// descriptor, with the general two-width analysis and the ITF-14 analysis
// that ranks each digit's element widths.
//
// Codewords: 10 the start pattern, 11 the stop pattern, and for a pair of
// digits first digit x 16 + second digit (0x00 .. 0x99); -1 marks a pair or
// pattern that could not be decoded.  A pair occupies ten elements of the
// element ring, its five bars carrying the first digit and its five spaces
// the second; there are no gaps.
#pragma once

#include <cstdint>

#include "base/element_ring.h"
#include "symbologies/symbology.h"

namespace gradex {

// ITF configuration FLAGS bits.
inline constexpr int32_t kItfFlagGeneralAnalysis = 2;
inline constexpr int32_t kItfFlagItf14Analysis = 4;
inline constexpr int32_t kItfFlagPatternsDecodable = 8;
// A longer read does not win the averaging by the vote of more than two scans.
inline constexpr int32_t kItfFlagNoLengthVote = 16;

// The pair whose ten elements start at position p of the ring, read forwards
// (direction 1) or laid down backwards (direction 2); -1 when the widths
// form no pair.
int32_t decode_itf_pair(const ElementRing& ring, int32_t p, int32_t direction);

TestStartOp itf_test_start;
ReadOp itf_read;
ValidateOp itf_validate;
BuildTextOp itf_build_text;
AnalyseCharsOp itf_analyse_chars;
CharModulesOp itf_char_modules;
InitOp itf_init;
ExitOp itf_exit;
// Each character's margin from the decoder's decision boundaries.
CharMarginsOp itf_char_margins;

// The complete descriptor, check methods included.
const SYMBDESC_T& itf_descriptor();

}  // namespace gradex
