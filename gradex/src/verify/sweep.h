// One sweep's state, from its samples to its held reads: the capture (the
// sample ring and detection state), the element ring detection fills, the
// decoders' memos of work on it, and the finder with the descriptors it
// reads by.  The library keeps one (behind the C API) on the library's
// descriptors; a test makes its own, on the library's or on its own.
#pragma once

#include "base/element_ring.h"
#include "capture/capture.h"
#include "find/finder.h"
#include "symbologies/decoder_memos.h"
#include "symbologies/symbology.h"

namespace gradex {

struct Sweep {
  // `table` outlives the sweep.
  explicit Sweep(const SymbologyTable& table = library_symbologies())
      : symbologies(table), finder(table) {}

  const SymbologyTable& symbologies;  // what the sweep is read and graded by
  Capture capture;  // the samples and the detection state
  ElementRing elements;
  DecoderMemos memos;
  Finder finder;

  SweepInput input() { return SweepInput{elements, memos}; }
  // Back to a sweep that holds nothing.
  void reset() {
    capture = Capture{};
    elements = ElementRing{};
    memos = DecoderMemos{};
    finder.reset();
  }
};

}  // namespace gradex
