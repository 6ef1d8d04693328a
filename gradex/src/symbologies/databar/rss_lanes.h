// Ring widths in the lanes of an SSE2 register (every x86-64 processor has
// SSE2): what the DataBar start test and the Limited read share to sum and
// compare a window of widths without a branch per element.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "symbologies/width_lanes.h"

namespace gradex::rss {

// Lanes 0 .. N - 1 all ones, the others zero.
template <int N>
inline __m128i first_lanes() {
  static_assert(N >= 0 && N <= 8);
  return _mm_cmpgt_epi16(_mm_set1_epi16(N), _mm_set_epi16(7, 6, 5, 4, 3, 2, 1, 0));
}

// The exact sum of the sixteen unsigned lanes of a and b (added in 32-bit
// lanes: no carry is lost).
inline int64_t lane_sum(__m128i a, __m128i b) {
  const __m128i zero = _mm_setzero_si128();
  __m128i s =
      _mm_add_epi32(_mm_add_epi32(_mm_unpacklo_epi16(a, zero), _mm_unpackhi_epi16(a, zero)),
                    _mm_add_epi32(_mm_unpacklo_epi16(b, zero), _mm_unpackhi_epi16(b, zero)));
  s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0x4E));
  s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0xB1));
  return static_cast<uint32_t>(_mm_cvtsi128_si32(s));
}

// The sum of the 14 widths from w on (a Limited character); the loads
// reach w[15].
inline int64_t sum_of_14(const uint16_t* w) {
  return lane_sum(eight_widths(w), _mm_and_si128(eight_widths(w + 8), first_lanes<6>()));
}

// Unsigned lanes are compared as signed ones with their top bit flipped,
// which keeps their order; a flipped lane holds its value less 32768.
inline __m128i flip(__m128i v) {
  return _mm_xor_si128(v, _mm_set1_epi16(static_cast<int16_t>(0x8000)));
}

// Eight values in the 32-bit lanes of two registers: lanes 0 .. 3, then
// 4 .. 7.
struct WideLanes {
  __m128i low, high;
};

// Lane k: the sum of the 14 widths from w[k] on (the loads reach w[21]).
// madd adds the flipped widths of two registers in each 32-bit lane, 65536
// less than the widths.
inline WideLanes sums_of_14(const uint16_t* w) {
  const __m128i ones = _mm_set1_epi16(1);
  const __m128i unflip = _mm_set1_epi32(14 * 32768);
  WideLanes s{unflip, unflip};
#pragma GCC unroll 7
  for (int j = 0; j < 14; j += 2) {
    const __m128i x = flip(eight_widths(w + j)), y = flip(eight_widths(w + j + 1));
    s.low = _mm_add_epi32(s.low, _mm_madd_epi16(_mm_unpacklo_epi16(x, y), ones));
    s.high = _mm_add_epi32(s.high, _mm_madd_epi16(_mm_unpackhi_epi16(x, y), ones));
  }
  return s;
}

}  // namespace gradex::rss
