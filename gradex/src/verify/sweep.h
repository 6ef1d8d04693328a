// One sweep's state, from its elements to its held reads: the element ring
// detection fills, the decoders' memos of work on it, and the finder.
// The library keeps one (behind the C API); a test makes its own.
#pragma once

#include "base/element_ring.h"
#include "find/finder.h"
#include "symbologies/decoder_memos.h"
#include "symbologies/legacy_ring.h"

namespace gradex {

struct Sweep {
  ElementRing elements;
  DecoderMemos memos;
  Finder finder;

  SweepInput input() {
    g_reading_ring = &elements;  // TRANSITIONAL: for decoders that still ask for it
    return SweepInput{elements, memos};
  }
  // Back to a sweep that holds nothing.
  void reset() {
    elements = ElementRing{};
    memos = DecoderMemos{};
    finder.reset();
  }
};

}  // namespace gradex
