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

// The classes of the five sums of neighbouring widths (lane i: widths i
// and i + 1 of the lanes given), as module_class<2, Hi>(sum - h, m) of
// char_decode.h gives them, for an edge-to-similar-edge decoder's module
// m above 0 and its h, where Hi x m + h is below 65536; lanes 5 .. 7 are
// to be ignored.  With v = sum - h + m, a sum lies in a class when v lies
// in 1 .. Hi x m - 1, and its class is 2 and one more for each j of
// 2 .. Hi - 1 with v at least j x m.  The sums and v are saturated at 0
// and 65535 in 16-bit lanes: a sum that saturates makes v at least
// 65535 - h, past every class as the exact sum is.
struct PairClasses {
  __m128i classes;
  uint32_t outside;  // bits 2 i and 2 i + 1 set where lane i is in no class
};
template <int32_t Hi>
[[gnu::always_inline]] inline PairClasses pair_classes(__m128i widths, int32_t h, int32_t m) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i module = _mm_set1_epi16(static_cast<int16_t>(m));
  const __m128i sums = _mm_adds_epu16(widths, _mm_srli_si128(widths, 2));
  const __m128i v =
      _mm_subs_epu16(_mm_adds_epu16(sums, module), _mm_set1_epi16(static_cast<int16_t>(h)));
  // v at least `bound`: their saturated difference is 0.
  const auto at_least = [&v, &zero](__m128i bound) {
    return _mm_cmpeq_epi16(_mm_subs_epu16(bound, v), zero);
  };
  __m128i bound = module;
  __m128i classes = _mm_set1_epi16(2);
#pragma GCC unroll 8
  for (int32_t j = 2; j < Hi; ++j) {
    bound = _mm_add_epi16(bound, module);
    classes = _mm_sub_epi16(classes, at_least(bound));  // a compare's true is -1
  }
  const __m128i beyond = at_least(_mm_add_epi16(bound, module));
  const __m128i outside = _mm_or_si128(beyond, _mm_cmpeq_epi16(v, zero));
  return {classes, static_cast<uint32_t>(_mm_movemask_epi8(outside))};
}

// The lanes of `values` weighed by those of `weights` and added up (every
// product and their sum within 32 bits, signed).
inline int32_t weighed_sum(__m128i values, __m128i weights) {
  const __m128i pairs = _mm_madd_epi16(values, weights);
  const __m128i halves = _mm_add_epi32(pairs, _mm_shuffle_epi32(pairs, _MM_SHUFFLE(1, 0, 3, 2)));
  return _mm_cvtsi128_si32(
      _mm_add_epi32(halves, _mm_shuffle_epi32(halves, _MM_SHUFFLE(2, 3, 0, 1))));
}

// The four pair classes of a character read in its direction (lanes 0 .. 3
// forwards, 1 .. 4 backwards), as pair_classes<Hi> gives them for the
// widths from w, weighed into one key by weights[0] forwards or weights[1]
// backwards; -1 when a pair lies in no class or, with `lead` above 0, the
// first class read is another.
template <int32_t Hi>
[[gnu::always_inline]] inline int32_t directed_pair_key(const uint16_t* w, int32_t h, int32_t m,
                                                        bool forwards, int32_t lead,
                                                        const int16_t (&weights)[2][8]) {
  const PairClasses pairs = pair_classes<Hi>(eight_widths(w), h, m);
  // The movemask bits of lanes 0 .. 3, or of lanes 1 .. 4.
  if ((pairs.outside & (forwards ? 0xFFu : 0x3FCu)) != 0) return -1;
  const int32_t first =
      forwards ? _mm_extract_epi16(pairs.classes, 0) : _mm_extract_epi16(pairs.classes, 4);
  if (lead > 0 && first != lead) return -1;
  const __m128i weighing =
      _mm_load_si128(reinterpret_cast<const __m128i*>(weights[forwards ? 0 : 1]));
  return weighed_sum(pairs.classes, weighing);
}

}  // namespace gradex
