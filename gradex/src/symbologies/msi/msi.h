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

int32_t msi_test_start(SweepInput in, int32_t p, int32_t start);
int32_t msi_read(SweepInput in, CodewordList& codes, int32_t s, int32_t e, int32_t* direction, int32_t struc);
int32_t msi_validate(Codewords codes);
int32_t msi_build_text(TextBuffer& text, Codewords codes);
int32_t msi_analyse_chars(ANSISCAN_T* asp, ANSIINFO_T* aip, const BARCODE_T* decode = nullptr);
uint32_t msi_char_modules(CHARGAIN_T& cg, uint32_t codeword);
int32_t msi_init();
void msi_exit();

// The complete descriptor, check methods included.
const SYMBDESC_T& msi_descriptor();

}  // namespace gradex
