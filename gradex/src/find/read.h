// A read: what the finder hands back when a symbol is decoded.  It holds
// all a scan keeps of the decode and where the decode lies, so nothing is
// read a second time to stand.
#pragma once

#include <cstdint>

#include "base/element_ring.h"
#include "gradex.h"
#include "symbologies/symbology.h"

namespace gradex {

struct Read {
  int32_t symb = NOSYMB;
  // The read's candidate (its leading quiet zone) and end element, in sweep
  // order, and as a scan stores them: BARCODE_START / BARCODE_END are in
  // reading order (swapped for a symbol swept in reverse).
  int32_t sweep_start = 0;
  int32_t sweep_end = 0;
  int32_t barcode_start = 0;
  int32_t barcode_end = 0;
  // The sample positions of the end of its leading quiet zone and of the
  // end of its last element.
  int32_t first_sample = 0;
  int32_t last_sample = 0;
  uint16_t elements = 0;  // BC: elements from the candidate to the end
  uint16_t flags = 0;     // BARCODE_ flags
  int32_t format_error = 0;
  CHKDIGIT_T checks[MAX_CDFUNC] = {};
  RAWARRAY codes{};  // at most 99 codewords, as a scan keeps them
  CODESTR text{};    // at most 99 characters
  // How far each character's measures lie from the decoder's decision
  // boundaries (count 0 when the symbology does not tell).
  CharMargins margins{};
  // Detection method of the pass the read came from.
  int32_t method_bit = 0;
  // The element ring that holds the read's pass: the sweep's own ring, or
  // the finder's copy of an earlier pass when the read was held across a
  // later one.  Valid until the finder takes the sweep's next element.
  const ElementRing* ring = nullptr;
};

// Puts the read into a scan's decode record (its RAW and COOKED buffers
// included); detection marks and the error mask are the caller's.
void store_read(const Read& read, BARCODE_T& bc);

}  // namespace gradex
