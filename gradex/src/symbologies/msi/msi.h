// MSI (MSI Plessey) decoder: the eight operations of the "MSI" descriptor.
// MSI has no public standard; its symbols follow the MSI/Plessey convention
// described here.
//
// Codewords: 123 the start pattern, 125 the stop pattern ('{' and '}'), and
// the four-bit value 0 .. 15 of each digit; -1 marks a digit or pattern that
// could not be decoded.  A digit occupies eight elements of the element
// ring, two per bit, most significant bit first: a 1 is a wide bar and a
// narrow space, a 0 a narrow bar and a wide space.  There are no gaps, and
// the reader expects the stop right before the element that ended the read.
#pragma once

#include <cstdint>

#include "base/element_ring.h"
#include "symbologies/symbology.h"

namespace gradex {

// The value of the digit whose eight elements start at ring position p,
// read forwards (direction 1) or laid down backwards (direction 2); -1 when
// the widths form no digit.
int32_t decode_msi_digit(const ElementRing& ring, int32_t p, int32_t direction);

TestStartOp msi_test_start;
ReadOp msi_read;
ValidateOp msi_validate;
BuildTextOp msi_build_text;
AnalyseCharsOp msi_analyse_chars;
CharModulesOp msi_char_modules;
InitOp msi_init;
ExitOp msi_exit;
// Each character's margin from the decoder's decision boundaries.
CharMarginsOp msi_char_margins;

// The complete descriptor, check methods included.
const SYMBDESC_T& msi_descriptor();

}  // namespace gradex
