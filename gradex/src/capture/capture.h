// One capture: the samples a reader delivers and all that edge detection
// keeps between calls and sweeps.  The library holds one behind its C API;
// a test makes its own, and a fresh one is a capture as the library starts
// it (no ring created, nothing detected yet).
#pragma once

#include <cstdint>

#include "base/sample_ring.h"

namespace gradex {

// State of the derivative filter of methods 1 to 3: the last seven samples
// and their first and second differences.
struct DerivativeWindow {
  int32_t x[7] = {};
  int32_t d1[5] = {};
  int32_t d2[5] = {};  // only 2..4 are used
  int32_t fed = 0;     // samples fed so far, counted up to 7
};

// State of the adaptive levels of methods 4 and 5.
struct LevelState {
  int32_t direction = 0;
  int32_t highs_averaged = 0;
  int32_t lows_averaged = 0;
  int32_t average_high = 0;
  int32_t average_low = 0;
  int32_t rising = 0;   // level a rising edge crosses
  int32_t falling = 0;  // level a falling edge crosses
  int32_t previous = 0;
  int32_t high = 0;
  int32_t low = 0;
  bool armed = false;
};

// What the methods carry from one call to the next and across sweeps.
struct DetectorState {
  // Held wider than the 16-bit widths they make, so that no setting can
  // make them wrap.
  int64_t element_time = 0;   // T: timer units since the last edge
  int64_t edge_fraction = 0;  // F: part of a sample interval beyond the last edge
  bool pass_start = true;
  DerivativeWindow window;
  LevelState level;
  // Where the edges of the current pass lie, for its outer elements: the
  // first edge element still to come, the end of the last edge in timer
  // units from the pass's first sample, and whether a time-out cut the
  // element time short since the pass began.
  bool first_edge_pending = true;
  int64_t edge_position = 0;
  bool timed_out = false;
  int64_t first_edge_delay = 0;  // timer units the running method reports edges late
  // The last element of the pass so far was a light one (ended by a falling
  // edge): the samples since lie in a bar, which the pass's end cuts.
  bool in_bar = false;
};

// g and c of the adaptive levels, from the settings.
struct LevelScale {
  double factor = 0;  // g = factor / 100
  double offset = 0;  // c = offset x 652.8
};

// The level scale of the settings it was last worked out for; it is worked
// out again only when those settings change.
struct LevelScaleCache {
  bool known = false;
  int32_t factor = 0;
  int32_t offset = 0;
  LevelScale scale;
};

// The sweep being buffered.  Its start is a sample number, so its length
// is counted apart from ring positions: a sweep longer than the ring is
// analysed as its last ABUFSIZE samples.
struct BufferedSweep {
  bool started = false;
  uint64_t start = 0;
  bool processed = true;  // no sweep to analyse until samples arrive
};

struct Capture {
  SampleRing samples;
  // The current sweep's samples stretched over full scale, when it spans
  // too little of it for the detection methods (capture/contrast.h); only
  // the sweep's own places are written.
  SampleRing stretched;
  BufferedSweep sweep;
  DetectorState detector;
  LevelScaleCache level_scale;
};

// The samples profile grading reads: the capture's ring, whose positions
// the elements carry as their sample pointers.
inline const SampleRing& captured_samples(const Capture& capture) { return capture.samples; }

}  // namespace gradex
