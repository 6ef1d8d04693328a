#include "capture/contrast.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>

namespace gradex {

namespace {

// Widens the band by the samples of one stretch of the ring that does not
// wrap: eight at a time in SSE2 lanes (which order 16-bit lanes signed
// only, so the samples' top bit is flipped on the way in and out), the
// rest one by one.
void widen(const uint16_t* v, int32_t n, uint16_t& low, uint16_t& high) {
  const __m128i flip = _mm_set1_epi16(INT16_MIN);
  __m128i lows = _mm_set1_epi16(static_cast<int16_t>(low ^ 0x8000u));
  __m128i highs = _mm_set1_epi16(static_cast<int16_t>(high ^ 0x8000u));
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i x = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i)), flip);
    lows = _mm_min_epi16(lows, x);
    highs = _mm_max_epi16(highs, x);
  }
  alignas(16) uint16_t l[8], h[8];
  _mm_store_si128(reinterpret_cast<__m128i*>(l), _mm_xor_si128(lows, flip));
  _mm_store_si128(reinterpret_cast<__m128i*>(h), _mm_xor_si128(highs, flip));
  for (int32_t k = 0; k < 8; ++k) {
    low = std::min(low, l[k]);
    high = std::max(high, h[k]);
  }
  for (; i < n; ++i) {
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
