// Code 93 decoder: the eight operations of the "Code 93" descriptor.
//
// Codewords are character values, not character codes: 0-9 the digits,
// 10-35 'A'-'Z', 36 '-', 37 '.', 38 space, 39 '$', 40 '/', 41 '+', 42 '%',
// 43-46 the shifts ($), (%), (/), (+), 47 the start character, 48 the stop
// character (ANSI/AIM BC5-1995, USS-93, character set table); -1 marks a
// character that could not be decoded.  A character occupies six elements
// of the element ring, nine modules, without gaps; it is decoded from its
// four similar-edge distances.
#pragma once

#include <cstdint>

#include "base/element_ring.h"
#include "symbologies/symbology.h"

namespace gradex {

// The value of the character whose six elements start at ring position p,
// read forwards (direction 1) or laid down backwards (direction 2); -1 when
// the widths form no character.
int32_t decode_code93_char(const ElementRing& ring, int32_t p, int32_t direction);

TestStartOp code93_test_start;
ReadOp code93_read;
ValidateOp code93_validate;
BuildTextOp code93_build_text;
AnalyseCharsOp code93_analyse_chars;
CharModulesOp code93_char_modules;
InitOp code93_init;
ExitOp code93_exit;
// Each character's margin from the decoder's decision boundaries.
CharMarginsOp code93_char_margins;

// The complete descriptor, check methods included.
const SYMBDESC_T& code93_descriptor();

}  // namespace gradex
