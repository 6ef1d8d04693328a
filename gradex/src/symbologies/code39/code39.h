// Code 39 decoder: the eight operations of the "Code 39" descriptor.
//
// Codewords are the characters' 8-bit codes ('*' 42, '$' 36, 'A' 65 ...), one
// per character read, start and stop included; -1 marks a character that
// could not be decoded.  A character occupies nine elements of the element
// ring and is followed by a one-element gap, so characters start ten
// elements apart.
#pragma once

#include <cstdint>

#include "base/element_ring.h"
#include "symbologies/symbology.h"

namespace gradex {

// Code 39 configuration FLAGS bits.
// '$' framing (Trioptic) is accepted by validation only with FLAGS bit 0.
inline constexpr int32_t kC39FlagDollarFrame = 1;

// The character whose nine elements start at position p of the ring, read
// forwards (direction 1) or laid down backwards (direction 2); -1 when the
// widths form no character.
int32_t decode_code39_char(const ElementRing& ring, int32_t p, int32_t direction);

// Start-pattern test at the candidate element p (normally the leading
// quiet zone): 0 nothing, 1 a symbol read forwards, 2 one swept in reverse.
TestStartOp code39_test_start;
// How strongly the characters after p look like a symbol read in the given
// direction; 0 when they do not.
int32_t code39_start_score(const ElementRing& ring, int32_t p, int32_t start, int32_t direction);

ReadOp code39_read;
ValidateOp code39_validate;
BuildTextOp code39_build_text;
AnalyseCharsOp code39_analyse_chars;
CharModulesOp code39_char_modules;
InitOp code39_init;
ExitOp code39_exit;
// Each character's margin from the decoder's decision boundaries.
CharMarginsOp code39_char_margins;

// The complete descriptor, check methods included.
const SYMBDESC_T& code39_descriptor();

}  // namespace gradex
