/*
 * Copies a read's check digits, format error, symbology, codewords, text, element count,
 * reading-order bounds and flags into a scan's decode record.
 */
#include "find/read.h"

#include <cstring>

namespace gradex {

void store_read(const Read& read, BARCODE_T& bc) {
  for (int j = 0; j < MAX_CDFUNC; ++j) bc.CHKDIGIT[j] = read.checks[j];
  bc.FORMERR = read.format_error;
  bc.SYMB = read.symb;
  // Copies the whole RAWARRAY as raw bytes, every codeword slot included.
  std::memcpy(bc.RAW, &read.codes, sizeof(RAWARRAY));
  *bc.COOKED = read.text;
  bc.BC = read.elements;
  bc.BARCODE_START = read.barcode_start;
  bc.BARCODE_END = read.barcode_end;
  bc.FLAGS = read.flags;
}

}  // namespace gradex
