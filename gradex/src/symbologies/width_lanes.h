// Ring widths in the lanes of an SSE2 register (every x86-64 processor has
// SSE2), as the start tests load them to compare a window of widths
// without a branch per element.
#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace gradex {

// The eight 16-bit widths (or pair sums) from w on; a start test's window
// holds them.
inline __m128i eight_widths(const uint16_t* w) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(w));
}

// SSE2 compares and orders 16-bit lanes signed only: with the top bit
// flipped on both sides the signed order is the unsigned one (widths reach
// 65535).
inline __m128i in_signed_order(__m128i x) { return _mm_xor_si128(x, _mm_set1_epi16(INT16_MIN)); }

}  // namespace gradex
