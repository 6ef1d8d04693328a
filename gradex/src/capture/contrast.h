// Detection's gain on a sweep of low contrast.  The detection methods'
// levels and steps are set in fixed parts of full scale (the level
// methods' offset, the gradient step's threshold), which a symbol of low
// contrast never crosses: a sweep whose samples all lie within a narrow
// band gives them no edges.  Such a sweep is detected on its samples
// stretched over full scale, as a reader's gain control would present
// them; grading still measures the samples as they were delivered.
#pragma once

#include <cstdint>

#include "base/sample_ring.h"

namespace gradex {

// Full scale of the samples (bytes are stored times 256).
inline constexpr int32_t kFullScale = 65280;

// A sweep spanning less than 40 % of full scale is stretched: that is the
// lowest symbol contrast that still grades C (ISO/IEC 15416:2016, scan
// reflectance profile grading, symbol contrast), and the methods' fixed
// levels are set for symbols of that contrast or more.
inline constexpr int32_t kStretchBelowPercent = 40;

// The lowest and highest of `count` samples from sample number `first` on.
struct SampleBand {
  int32_t low = 0;
  int32_t high = 0;
};
SampleBand sample_band(const SampleRing& ring, uint64_t first, int32_t count);

// Whether a sweep of that band is detected stretched (it holds at least two
// levels).
bool needs_stretch(const SampleBand& band);

// Writes the `count` samples from sample number `first` of `from` into the
// same places of `to`, each mapped linearly from the band onto 0 ..
// kFullScale.
void stretch_samples(const SampleRing& from, uint64_t first, int32_t count, const SampleBand& band,
                     SampleRing& to);

}  // namespace gradex
