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

int32_t code93_test_start(SweepInput in, int32_t p, int32_t start);
int32_t code93_read(SweepInput in, CodewordList& codes, int32_t s, int32_t e, int32_t* direction, int32_t struc);
int32_t code93_validate(Codewords codes);
int32_t code93_build_text(TextBuffer& text, Codewords codes);
int32_t code93_analyse_chars(ANSISCAN_T* asp, ANSIINFO_T* aip, const BARCODE_T* decode = nullptr);
uint32_t code93_char_modules(CHARGAIN_T& cg, uint32_t codeword);
int32_t code93_init();
void code93_exit();

// The complete descriptor, check methods included.
const SYMBDESC_T& code93_descriptor();

}  // namespace gradex
