// Codabar decoder: the eight operations of the "Codabar" descriptor.
//
// Codewords are the characters' 8-bit codes ('A' 65 ... 'D' 68, '0' 48 ...),
// one per character read, start and stop included; -1 marks a character
// that could not be decoded.  A character occupies seven elements of the
// element ring (four bars, three spaces) and is followed by a one-element
// gap, so characters start eight elements apart.  Narrow and wide are told
// apart against the widest bar and the widest (or narrowest) space of each
// character; a read takes a character those leave without a shape against
// the character's total width, and then holds every character of the read
// to that split too.
#pragma once

#include <cstdint>

#include "base/element_ring.h"
#include "symbologies/symbology.h"

namespace gradex {

// The character whose seven elements start at position p of the ring, read
// forwards (direction 1) or laid down backwards (direction 2), split
// against its widest elements as the start test splits it; -1 when the
// widths form no character.
int32_t decode_codabar_char(const ElementRing& ring, int32_t p, int32_t direction);

TestStartOp codabar_test_start;
ReadOp codabar_read;
ValidateOp codabar_validate;
BuildTextOp codabar_build_text;
AnalyseCharsOp codabar_analyse_chars;
CharModulesOp codabar_char_modules;
InitOp codabar_init;
ExitOp codabar_exit;
// Each character's margin from the decoder's decision boundaries.
CharMarginsOp codabar_char_margins;

// The complete descriptor, check methods included.
const SYMBDESC_T& codabar_descriptor();

}  // namespace gradex
