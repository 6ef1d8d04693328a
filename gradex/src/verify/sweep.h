// One sweep's state, from its samples to its held reads: the capture (the
// sample ring and detection state), the element ring detection fills, the
// decoders' memos of work on it, and the finder.
// The library keeps one (behind the C API); a test makes its own.
#pragma once

#include "base/element_ring.h"
#include "capture/capture.h"
#include "find/finder.h"
#include "symbologies/decoder_memos.h"
#include "symbologies/symbology.h"

namespace gradex {

struct Sweep {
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
