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

// Lane k: the sum of the 14 widths from w[k] on (the loads reach w[21]):
// the sum from w[0] on, with the widths that came into the window by lane
// k added and those that left it taken away.
inline WideLanes sums_of_14(const uint16_t* w) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i in = eight_widths(w + 14), out = eight_widths(w);
  // d[k] = w[14 + k] - w[k]
  const WideLanes d{_mm_sub_epi32(_mm_unpacklo_epi16(in, zero), _mm_unpacklo_epi16(out, zero)),
                    _mm_sub_epi32(_mm_unpackhi_epi16(in, zero), _mm_unpackhi_epi16(out, zero))};
  // d[0] + .. + d[k] in lane k of each register, then across both.
  const auto running = [](__m128i v) {
    v = _mm_add_epi32(v, _mm_slli_si128(v, 4));
    return _mm_add_epi32(v, _mm_slli_si128(v, 8));
  };
  const __m128i low = running(d.low);
  const __m128i high = _mm_add_epi32(running(d.high), _mm_shuffle_epi32(low, 0xFF));
  const __m128i first = _mm_set1_epi32(static_cast<int32_t>(sum_of_14(w)));
  return {_mm_add_epi32(first, _mm_sub_epi32(low, d.low)),
          _mm_add_epi32(first, _mm_sub_epi32(high, d.high))};
}

// The Limited read's window test (rss_limited_window_ok) on the character
// sums of eight blocks in lanes (left, check and right in ring order): bit
// k is set when the block in lane k fails it.
uint32_t limited_windows_failing(const WideLanes& left, const WideLanes& check,
                                 const WideLanes& right);

}  // namespace gradex::rss
