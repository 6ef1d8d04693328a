#include "capture/contrast.h"

#include <algorithm>
#include <cstdint>

namespace gradex {

namespace {

// Widens the band by the samples of one stretch of the ring that does not
// wrap (a plain loop over the array, which the compiler vectorises).
void widen(const uint16_t* v, int32_t n, uint16_t& low, uint16_t& high) {
  for (int32_t i = 0; i < n; ++i) {
    low = std::min(low, v[i]);
    high = std::max(high, v[i]);
  }
}

}  // namespace

SampleBand sample_band(const SampleRing& ring, uint64_t first, int32_t count) {
  if (count <= 0) return {};
  const int32_t start = static_cast<int32_t>(first & (kSampleRingSize - 1));
  const int32_t before_end = std::min(count, kSampleRingSize - start);
  uint16_t low = UINT16_MAX, high = 0;
  widen(ring.samples + start, before_end, low, high);
  widen(ring.samples, count - before_end, low, high);
  return {low, high};
}

bool needs_stretch(const SampleBand& band) {
  const int32_t span = band.high - band.low;
  return span > 0 && span * 100 < kStretchBelowPercent * kFullScale;
}

void stretch_samples(const SampleRing& from, uint64_t first, int32_t count, const SampleBand& band,
                     SampleRing& to) {
  const int64_t span = band.high - band.low;
  for (int32_t i = 0; i < count; ++i) {
    const uint64_t number = first + static_cast<uint64_t>(i);
    const int64_t v = from.at_number(number) - band.low;
    to.samples[number & (kSampleRingSize - 1)] = static_cast<uint16_t>(v * kFullScale / span);
  }
}

}  // namespace gradex
