// A test's own sweep, driven as the coordinator drives the library's: each
// element pushed into its ring and shown to its finder, a decode stored in
// the test's barcode record.  A fixture derives from it, so its tests call
// push_element, find_symbol and the rest on the fixture's own sweep, which
// reads by the fixture's own descriptor table.
#pragma once

#include "base/element_ring.h"
#include "find/finder.h"
#include "find/read.h"
#include "verify/sweep.h"

namespace gradex::testing {

class TestSweep {
 public:
  int32_t push_element(uint16_t width, int32_t sample, uint8_t type) {
    return gradex::push_element(sweep.elements, width, sample, type);
  }
  int32_t find_symbol(BARCODE_T* bc, int32_t p, int32_t passes_left, int32_t method_bit = 0) {
    Read read;
    const int32_t r = sweep.finder.find_symbol(sweep.input(), p, passes_left, method_bit, read);
    if (r == FIND_DECODED) store_read(read, *bc);
    return r;
  }
  int32_t read_symbol(BARCODE_T* bc, int32_t s, int32_t e) {
    Read read;
    const int32_t r = sweep.finder.read_symbol(sweep.input(), s, e, read);
    if (r != ring_pos(s)) store_read(read, *bc);
    return r;
  }
  int32_t run_start_tests(int32_t q) { return sweep.finder.run_start_tests(sweep.input(), q); }
  int32_t take_salvage(BARCODE_T* bc) { return sweep.finder.take_salvage(bc); }
  SYMB_E salvage_symbology() const { return sweep.finder.salvage_symbology(); }
  const FinderState& finder_state() const { return sweep.finder.state(); }
  int32_t start_result(int c) const { return sweep.finder.start_result(c); }

  // The library's descriptors at first; a test may put its own in.
  SymbologyTable symbologies = library_symbologies();
  Sweep sweep{symbologies};
};

}  // namespace gradex::testing
