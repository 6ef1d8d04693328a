// Codabar decoder: the eight operations of the "Codabar" descriptor.
//
// Codewords are the characters' 8-bit codes ('A' 65 ... 'D' 68, '0' 48 ...),
// one per character read, start and stop included; -1 marks a character
// that could not be decoded.  A character occupies seven elements of the
// element ring (four bars, three spaces) and is followed by a one-element
// gap, so characters start eight elements apart.  Narrow and wide are told
// apart against the widest bar and the widest (or narrowest) space of each
// character, not against the character's total width.
#pragma once

#include <cstdint>

#include "base/element_ring.h"
#include "symbologies/symbology.h"

namespace gradex {

// The character whose seven elements start at position p of the ring, read
// forwards (direction 1) or laid down backwards (direction 2); -1 when the
// widths form no character.
int32_t decode_codabar_char(const ElementRing& ring, int32_t p, int32_t direction);

int32_t codabar_test_start(SweepInput in, int32_t p, int32_t start);
int32_t codabar_read(SweepInput in, CodewordList& codes, int32_t s, int32_t e, int32_t* direction, int32_t struc);
int32_t codabar_validate(Codewords codes);
int32_t codabar_build_text(TextBuffer& text, Codewords codes);
int32_t codabar_analyse_chars(ANSISCAN_T* asp, ANSIINFO_T* aip, const BARCODE_T* decode = nullptr);
uint32_t codabar_char_modules(CHARGAIN_T& cg, uint32_t codeword);
int32_t codabar_init();
void codabar_exit();

// The complete descriptor, check methods included.
const SYMBDESC_T& codabar_descriptor();

}  // namespace gradex
