#include "symbologies/itf/itf.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "base/element_ring.h"
#include "base/settings.h"
#include "symbologies/char_decode.h"
#include "symbologies/char_margins.h"
#include "symbologies/check_chars.h"
#include "symbologies/decoder_rules.h"
#include "symbologies/itf/itf_tables.h"
#include "symbologies/two_width.h"
#include "symbologies/width_lanes.h"

namespace gradex {

namespace {

// Codewords of the start and the stop pattern.
constexpr int32_t kStart = 10;
constexpr int32_t kStop = 11;
constexpr uint32_t kMaxItfCodewords = 98;  // start, up to 96 pairs, stop
constexpr int32_t kPair = itf::kPairElements;

// Quiet-zone sides.
constexpr int kLeading = 1;
constexpr int kTrailing = 2;

// The START setting's values as the ITF start test reads them.
int32_t quiet_zone_mode(int32_t start) { return unpack_start(start).quiet_mode; }
int32_t start_pattern_mode(int32_t start) { return unpack_start(start).second; }
int32_t following_pairs(int32_t start) { return unpack_start(start).third; }

bool timed_out(const ElementRing& ring, int32_t pos) {
  return element_width(ring, pos) >= general().timeout;
}

uint32_t pair_width(const ElementRing& ring, int32_t p) { return ring_width_sum(ring, p, kPair); }

// The widths a test reads, by their offset from its first element: in
// place from the ring's window when every offset is below kRingWindow,
// element by element otherwise.
struct WindowWidths {
  const uint16_t* w;
  WindowWidths(const ElementRing& ring, int32_t p) : w(ring_widths(ring, p)) {}
  uint32_t operator[](int32_t i) const { return w[i]; }
};
struct RingWidths {
  const ElementRing& ring;
  int32_t p;
  RingWidths(const ElementRing& r, int32_t first) : ring(r), p(first) {}
  uint32_t operator[](int32_t i) const { return element_width(ring, p + i); }
};

// 16-bit sum of the five widths i, i + 2, ..., i + 8 (the sum is taken
// modulo 65536, so adding in any order gives the same value).
template <class W>
[[gnu::always_inline]] inline uint16_t alternate_sum(const W& w, int32_t i) {
  return static_cast<uint16_t>(w[i] + w[i + 2] + w[i + 4] + w[i + 6] + w[i + 8]);
}

// Narrow/wide threshold of a digit: 7/32 of its five widths.  Two wide
// elements of five make a digit 3 + 2N modules wide, so 7/32 of it lies
// between 1 and N modules for every wide-to-narrow ratio N of 2.0 to 3.0
// (ISO/IEC 16390:2007, dimensions).
constexpr uint32_t threshold_of(uint16_t alternate) { return alternate * 7u / 32; }

// The digit of the five elements first, first + 2, ... (wide above t), the
// weights running the other way round when the pair lies backwards.
// (As a mask of five bits, bit s for slot s, looked up in a table of the
// digits every mask gives.)
constexpr std::array<int8_t, 32> kDigitByMask = [] {
  std::array<int8_t, 32> t{};
  for (uint32_t mask = 0; mask < t.size(); ++mask) {
    bool wide[itf::kDigitElements] = {};
    for (int s = 0; s < itf::kDigitElements; ++s) wide[s] = ((mask >> s) & 1u) != 0;
    t[mask] = static_cast<int8_t>(itf::digit_of_wide(wide));
  }
  return t;
}();

// Any two wide elements of five make a digit, in either direction: a start
// test, which only asks whether a pair decodes, counts the wide elements.
static_assert(
    [] {
      for (uint32_t mask = 0; mask < kDigitByMask.size(); ++mask) {
        int wide = 0;
        for (uint32_t m = mask; m != 0; m >>= 1) wide += static_cast<int>(m & 1u);
        if ((kDigitByMask[mask] != -1) != (wide == 2)) return false;
      }
      return true;
    }(),
    "a digit decodes exactly when two of its five elements are wide");

// The alternate sums of the pair from offset i and their thresholds.
struct PairSums {
  uint16_t even;
  uint16_t odd;
  uint32_t even_threshold;
  uint32_t odd_threshold;
  // The pair's width, modulo 65536 as ring_width_sum.
  uint16_t width() const { return static_cast<uint16_t>(even + odd); }
};
template <class W>
[[gnu::always_inline]] inline PairSums pair_sums(const W& w, int32_t i) {
  const uint16_t even = alternate_sum(w, i);
  const uint16_t odd = alternate_sum(w, i + 1);
  return {even, odd, threshold_of(even), threshold_of(odd)};
}

// a and b, both evaluated: no branch between them.
[[gnu::always_inline]] constexpr bool both(bool a, bool b) {
  return (static_cast<unsigned>(a) & static_cast<unsigned>(b)) != 0;
}

// Whether the pattern right after the candidate element (offset 0) is the
// start read forwards, or the stop laid down backwards; `first` are the
// sums of the first pair, which follows it.
template <class W>
[[gnu::always_inline]] inline bool pattern_first_fits(const W& w, int32_t direction,
                                                      const PairSums& first) {
  if (direction == 1) {
    return both(both(w[1] < first.even_threshold, w[3] < first.even_threshold),
                both(w[2] < first.odd_threshold, w[4] < first.odd_threshold));
  }
  // Backwards the first pair begins one element earlier: the stop's
  // elements 1 and 3 are odd to it, element 2 even.
  return both(both(w[1] < first.odd_threshold, w[2] < first.even_threshold),
              w[3] > first.odd_threshold);
}

// The first pair read forwards follows the four start elements; laid down
// backwards, the three stop elements.
constexpr int32_t first_pair_offset(int32_t direction) { return direction == 1 ? 5 : 4; }

// The start pattern's four widths read forwards, or the stop's three laid
// down backwards (modulo 65536).
template <class W>
[[gnu::always_inline]] inline uint16_t pattern_width(const W& w, int32_t direction) {
  return static_cast<uint16_t>(direction == 1 ? w[1] + w[2] + w[3] + w[4] : w[1] + w[2] + w[3]);
}

int32_t itf_pattern_first(const ElementRing& ring, int32_t p, int32_t direction) {
  const WindowWidths w(ring, p);
  const bool fits = pattern_first_fits(w, direction, pair_sums(w, first_pair_offset(direction)));
  if (!fits) return kBadChar;
  return direction == 1 ? kStart : kStop;
}

// The pattern from offset 0 of w right after the last pair, whose sums are
// t: the stop read forwards, or the start laid down backwards.
template <class W>
[[gnu::always_inline]] inline int32_t itf_pattern_last(const W& w, const PairSums& t,
                                                       int32_t direction) {
  const int32_t e = 0;  // the pattern's first element
  if (direction == 1) {
    const bool stop =
        w[e] > t.even_threshold && w[e + 1] < t.odd_threshold && w[e + 2] < t.even_threshold;
    return stop ? kStop : kBadChar;
  }
  const bool start = w[e] < t.even_threshold && w[e + 2] < t.even_threshold &&
                     w[e + 1] < t.odd_threshold && w[e + 3] < t.odd_threshold;
  return start ? kStart : kBadChar;
}

// Quiet zone z beside a pair (its width given by pair(), asked for
// only by the modes that measure it): mode 1 asks for the two elements
// next to it on the symbol side, modes 2 and 3 for 5/14 and 10/14 of the
// pair's width.  A pair is 14 modules wide at a ratio of 2, so mode 3 asks
// for about the ten modules of ISO/IEC 16390:2007 (quiet zones); modes 1
// and 2 are this decoder's looser tests.
template <class PairWidth>
[[gnu::always_inline]] inline bool itf_quiet_zone(const ElementRing& ring, int32_t z, int side,
                                                  int32_t mode, PairWidth pair) {
  if (mode == 0 || timed_out(ring, z) || cut_by_sweep_edge(ring, z)) return true;
  const uint32_t qw = element_width(ring, z);
  switch (mode) {
    case 1: return ring_width_sum(ring, side == kLeading ? z + 1 : z - 2, 2) <= qw;
    case 2: return qw >= (uint32_t{pair()} / 14) * 5;
    case 3: return qw >= (uint32_t{pair()} / 14) * 10;
    default: return true;
  }
}

// Whether the element z after an end pattern, beside a pair of width
// `pair` (modulo 65536), can end the symbol.  Trailing modes 2 and 3
// measure it as a quiet zone.  Modes 0 and 1 would take any element, and
// so the start of many valid pairs for a stop; there it must be a time-out
// or scan-end element, the last element before the limit e, or as wide as
// mode 2 asks.
bool can_end_symbol(const ElementRing& ring, int32_t z, uint16_t pair, int32_t e, int32_t mode) {
  if (mode >= 2) return true;
  const uint8_t type = element_type(ring, z);
  if (type == ELEM_TIMEOUT || type == ELEM_SCAN_END) return true;
  if (ring_gap(e, z) <= 1) return true;
  return itf_quiet_zone(ring, z, kTrailing, 2, [pair] { return pair; });
}

// The start test at p of the ring (offset 0 of w) in one direction: the
// quiet zone, with mode 3 the pattern after p, and `following` pairs, each
// at least as wide as that pattern and decodable.  All of these are tests
// of the widths alone, so their order does not change the answer.  It is
// taken in two parts: first the pattern and whether the first pair
// decodes, which reject nearly every candidate (mode 0 has no start
// pattern test of its own: it is taken as mode 1; with no following pair
// there is no pair to test), for both directions at once in SSE2 lanes
// (below); then the quiet zone, the pairs' widths, which nearly every
// candidate passes, and the later pairs.
//
// The first part decides on widths 1 .. 14 past the candidate (its loads
// read up to 16, in the window as well).  Three
// alternate sums give its thresholds (7/32 of each):
//   A: widths 5, 7, .. 13, the forward first pair's even digit and the
//      backward one's odd digit (that pair begins one element earlier),
//   B: widths 6, 8, .. 14, the forward odd digit,
//   C: widths 4, 6, .. 12, the backward even digit.
// Forwards every odd width is measured against A's threshold and every
// even one against B's: the pattern's widths 1 .. 4 narrow, the pair's
// 5 .. 14 two of five wide in each digit.  Backwards the odd widths
// against A's and the even ones against C's: widths 1 and 2 narrow,
// 3 wide (the stop's wide bar), the pair's 4 .. 13 two of five wide.

// threshold_of in 16-bit lanes: the high half of s x 7 x 2048 is
// s x 7 / 32 rounded down, with no 16-bit product to overflow.
constexpr uint16_t kThresholdFactor = 7 * 2048;
static_assert(
    [] {
      for (uint32_t s = 0; s <= 0xFFFF; ++s) {
        if (((s * kThresholdFactor) >> 16) != threshold_of(static_cast<uint16_t>(s))) return false;
      }
      return true;
    }(),
    "the high-multiply threshold is threshold_of for every 16-bit sum");

// Lanes 0, 1, 2: the thresholds of C, A and B.  Lane i sums widths
// 4 + i, 6 + i, .. 12 + i, modulo 65536 as alternate_sum.
__m128i first_part_thresholds(const uint16_t* w) {
  const __m128i from8 = eight_widths(w + 8);
  const __m128i four_and_eight = _mm_add_epi16(eight_widths(w + 4), from8);  // 4 + i, 8 + i
  const __m128i four_of_five = _mm_add_epi16(four_and_eight, _mm_srli_si128(four_and_eight, 4));
  const __m128i sums = _mm_add_epi16(four_of_five, _mm_srli_si128(from8, 8));  // and 12 + i
  return _mm_mulhi_epu16(sums, _mm_set1_epi16(kThresholdFactor));
}

// One bit for each of the 16 lanes of two compare results: lane i of lo
// in bit i, of hi in bit 8 + i.
uint32_t lane_bits(__m128i lo, __m128i hi) {
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(lo, hi)));
}
__m128i above(__m128i x, __m128i t) { return _mm_cmpgt_epi16(x, t); }

// By the mask of its wide elements (bit i for element i): whether a pair
// decodes, two of the five even and two of the five odd elements wide.
constexpr std::array<bool, 1024> kPairDecodesByMask = [] {
  std::array<bool, 1024> t{};
  for (uint32_t mask = 0; mask < t.size(); ++mask) {
    uint32_t even = 0;
    uint32_t odd = 0;
    for (int s = 0; s < itf::kDigitElements; ++s) {
      even |= ((mask >> (2 * s)) & 1u) << s;
      odd |= ((mask >> (2 * s + 1)) & 1u) << s;
    }
    t[mask] = kDigitByMask[even] != -1 && kDigitByMask[odd] != -1;
  }
  return t;
}();

bool pair_decodes_by_mask(uint32_t wide, int first) {
  return kPairDecodesByMask[(wide >> first) & 1023u];
}

// By the same mask: the pair read forwards (row 0) and laid down backwards
// (row 1), kBadChar when either digit has no two wide elements.  Each
// digit is the digit of its five elements' wide bits, slot s for its
// element s, the slots running the other way round backwards; in a pair
// laid down backwards the even ring elements are the spaces, which give
// the low digit.
constexpr std::array<std::array<int16_t, 1024>, 2> kPairByMask = [] {
  std::array<std::array<int16_t, 1024>, 2> t{};
  for (uint32_t mask = 0; mask < 1024; ++mask) {
    uint32_t even[2] = {0, 0};
    uint32_t odd[2] = {0, 0};
    for (int s = 0; s < itf::kDigitElements; ++s) {
      const int back = itf::kDigitElements - 1 - s;
      even[0] |= ((mask >> (2 * s)) & 1u) << s;
      odd[0] |= ((mask >> (2 * s + 1)) & 1u) << s;
      even[1] |= ((mask >> (2 * s)) & 1u) << back;
      odd[1] |= ((mask >> (2 * s + 1)) & 1u) << back;
    }
    for (int row = 0; row < 2; ++row) {
      const int32_t e = kDigitByMask[even[row]];
      const int32_t o = kDigitByMask[odd[row]];
      const bool bad = e == kBadChar || o == kBadChar;
      t[row][mask] = static_cast<int16_t>(bad ? kBadChar : row == 0 ? e * 16 + o : o * 16 + e);
    }
  }
  return t;
}();

// A pair of ten widths from w, split in SSE2 lanes: its alternate sums and
// their thresholds, and its wide elements (bit i for element i, above the
// threshold of its digit).  The sums add lanes 0 and 1 of the widths from
// w with lanes 2 and 3, then with lanes 4 .. 7 and then with the widths 8
// and 9, modulo 65536 as alternate_sum; every width is compared with its
// threshold, those of lanes 0 and 1 repeated in every pair of lanes.
struct SplitPair {
  PairSums sums;
  uint32_t wide;
};
[[gnu::always_inline]] inline SplitPair split_pair(const uint16_t* w) {
  const __m128i first = eight_widths(w);
  const __m128i last = eight_widths(w + 8);
  __m128i sums = _mm_add_epi16(first, _mm_srli_si128(first, 4));
  sums = _mm_add_epi16(_mm_add_epi16(sums, _mm_srli_si128(sums, 8)), last);
  const __m128i thresholds = _mm_mulhi_epu16(sums, _mm_set1_epi16(kThresholdFactor));
  const __m128i t = in_signed_order(_mm_shuffle_epi32(thresholds, 0));
  const uint32_t wide =
      lane_bits(above(in_signed_order(first), t), above(in_signed_order(last), t));
  const auto both_sums = static_cast<uint32_t>(_mm_cvtsi128_si32(sums));
  const auto both_thresholds = static_cast<uint32_t>(_mm_cvtsi128_si32(thresholds));
  return {{static_cast<uint16_t>(both_sums), static_cast<uint16_t>(both_sums >> 16),
           both_thresholds & 0xFFFFu, both_thresholds >> 16},
          wide & 1023u};
}

// The pair a split gives read in `direction` (2: laid down backwards).
int32_t pair_of_split(const SplitPair& pair, int32_t direction) {
  return kPairByMask[direction == 2 ? 1 : 0][pair.wide];
}

// The directions whose first part fits, as bits.
constexpr uint32_t kForwardsFit = 1;
constexpr uint32_t kBackwardsFit = 2;

// `bits` if b holds, else 0.
uint32_t as_bit(bool b, uint32_t bits) { return static_cast<uint32_t>(b) * bits; }

// The first part for both directions (see above), each condition evaluated
// without a branch.  Bit i - 1 of the masks stands for width i.
[[gnu::always_inline]] inline uint32_t pattern_and_first_pair_fit(const uint16_t* w,
                                                                 int32_t start) {
  const __m128i t = in_signed_order(first_part_thresholds(w));
  // Lane i's threshold for width i + 1: forwards A, B, A, B, ..;
  // backwards A, C, A, C, ...
  const __m128i forward_t = _mm_shuffle_epi32(_mm_shufflelo_epi16(t, _MM_SHUFFLE(2, 1, 2, 1)), 0);
  const __m128i backward_t = _mm_shuffle_epi32(_mm_shufflelo_epi16(t, _MM_SHUFFLE(0, 1, 0, 1)), 0);
  const __m128i from1 = in_signed_order(eight_widths(w + 1));
  const __m128i from9 = in_signed_order(eight_widths(w + 9));
  const uint32_t forward_wide = lane_bits(above(from1, forward_t), above(from9, forward_t));
  const uint32_t backward_wide = lane_bits(above(from1, backward_t), above(from9, backward_t));
  // Widths 1 .. 8 below their thresholds: forwards in bits 0 .. 7,
  // backwards in bits 8 .. 15.
  const uint32_t narrow = lane_bits(above(forward_t, from1), above(backward_t, from1));
  const bool forward_pattern = (narrow & 0b1111u) == 0b1111u;
  const bool backward_pattern =
      both(((narrow >> 8) & 0b11u) == 0b11u, (backward_wide & 0b100u) != 0);
  // The conditions as bits of both directions, combined by integer
  // operations: on bools the compiler branches on each of them.
  const uint32_t patterns =
      as_bit(forward_pattern, kForwardsFit) | as_bit(backward_pattern, kBackwardsFit);
  const uint32_t pairs = as_bit(pair_decodes_by_mask(forward_wide, 4), kForwardsFit) |
                         as_bit(pair_decodes_by_mask(backward_wide, 3), kBackwardsFit);
  // The default setting asks for both, with test mode 3 and following
  // pairs; a branch on the setting, the same at every candidate, leaves
  // out what the others let pass.
  const int32_t mode = start_pattern_mode(start);
  const int32_t following = following_pairs(start);
  if (mode == 3 && following != 0) return patterns & pairs;
  const uint32_t both_directions = kForwardsFit | kBackwardsFit;
  return (patterns | as_bit(mode != 3, both_directions)) &
         (pairs | as_bit(following == 0, both_directions));
}

// The 17 widths from offset i that the first part or split_pair reads: in
// place from the window, or copied from the ring.
using WidthsCopy = uint16_t[17];
const uint16_t* widths_at(const WindowWidths& w, int32_t i, WidthsCopy&) { return w.w + i; }
const uint16_t* widths_at(const RingWidths& w, int32_t i, WidthsCopy& copy) {
  for (int32_t k = 0; k < 17; ++k) copy[k] = static_cast<uint16_t>(w[i + k]);
  return copy;
}

template <class W>
[[gnu::always_inline]] inline bool quiet_zone_and_later_pairs_fit(const W& w,
                                                                  const ElementRing& ring,
                                                                  int32_t p, int32_t start,
                                                                  int32_t direction) {
  const int32_t d = first_pair_offset(direction);
  const auto first_pair_width = [&ring, p, d] { return pair_width(ring, p + d); };
  if (!itf_quiet_zone(ring, p, kLeading, quiet_zone_mode(start), first_pair_width)) return false;
  const uint16_t h = pattern_width(w, direction);
  for (int32_t i = 0, c = d; i < following_pairs(start); ++i, c += kPair) {
    WidthsCopy copy;
    const SplitPair pair = split_pair(widths_at(w, c, copy));
    // The first pair is known to decode.
    if (pair.sums.width() < h || (i > 0 && !kPairDecodesByMask[pair.wide])) return false;
  }
  return true;
}

// Offsets up to d + 10 x following - 1 past a start test's candidate;
// up to this many following pairs they all lie in the ring's window.
constexpr int32_t kFollowingInWindow = (kRingWindow - first_pair_offset(1)) / kPair;

// The first part of the test is taken for both directions at once, without
// a branch between them: on noise each of its conditions holds about half
// of the time, so that a branch on any one of them is mispredicted about
// as often as not, while only about one candidate in ten passes either
// direction's first part, and the branch on each direction's result is
// mostly foreseen.  (One branch on both at once would leave the predictor
// without the direction that fits, which the second part's own branches
// follow.)
//
// The second part is out of line: only that one candidate in ten gets to
// it, and the first part runs without its stack frame.
template <class W>
[[gnu::noinline]] int32_t forwards_then_backwards(W w, const ElementRing& ring, int32_t p,
                                                  int32_t start, uint32_t fit) {
  if (quiet_zone_and_later_pairs_fit(w, ring, p, start, 1)) return 1;
  return ((fit & kBackwardsFit) && quiet_zone_and_later_pairs_fit(w, ring, p, start, 2)) ? 2 : 0;
}
template <class W>
[[gnu::noinline]] int32_t backwards_alone(W w, const ElementRing& ring, int32_t p, int32_t start) {
  return quiet_zone_and_later_pairs_fit(w, ring, p, start, 2) ? 2 : 0;
}

template <class W>
[[gnu::always_inline]] inline int32_t start_direction(const W& w, const ElementRing& ring,
                                                      int32_t p, int32_t start) {
  WidthsCopy copy;
  const uint32_t fit = pattern_and_first_pair_fit(widths_at(w, 0, copy), start);
  if (fit & kForwardsFit) return forwards_then_backwards(w, ring, p, start, fit);
  if (fit & kBackwardsFit) return backwards_alone(w, ring, p, start);
  return 0;
}

// Following pairs past the window: the widths read element by element.
[[gnu::noinline]] int32_t start_direction_past_window(const ElementRing& ring, int32_t p,
                                                      int32_t start) {
  return start_direction(RingWidths(ring, p), ring, p, start);
}

// The analysis' pair mapper: two wide bars and two wide spaces; the weights
// of the bars go to the high digit, those of the spaces to the low one
// (the digit weights 1, 2, 4, 7, 0 of ISO/IEC 16390:2007, symbol character
// encodation, 4 + 7 standing for 0).
int32_t itf_pair_mapper(uint32_t pattern, const ELEMS_T& tallies) {
  if (tallies.WB.C != 2 || tallies.WS.C != 2) return kBadChar;
  static constexpr int32_t kPairWeights[kPair] = {16, 1, 32, 2, 64, 4, 112, 7, 0, 0};
  int32_t sum = 0;
  for (int i = 0; i < kPair; ++i) {
    if ((pattern >> (kPair - 1 - i)) & 1u) sum += kPairWeights[i];
  }
  if ((sum >> 4) == 11) sum &= 0x0F;
  if ((sum & 0x0F) == 11) sum &= 0xF0;
  return sum;
}

void set_means(CHARINFO_T& ci, ELEMS_T tallies) { ci.A = elems_mean(tallies); }

// Start pattern records w[0..3]: four narrow elements (ISO/IEC 16390:2007,
// start and stop characters).
void start_info(CHARINFO_T& ci, const BARINFO_T* w) {
  ELEMS_T tallies{};
  tally_add(tallies.NB, w[0].WIDTH);
  tally_add(tallies.NS, w[1].WIDTH);
  tally_add(tallies.NB, w[2].WIDTH);
  tally_add(tallies.NS, w[3].WIDTH);
  ci.E[0][1] = std::max({w[0].WIDTH, w[1].WIDTH, w[2].WIDTH, w[3].WIDTH});
  ci.E[1][1] = kLargestF32;
  ci.S = sum_widths(w, 4);
  ci.WB = w[0].WIDTH + w[2].WIDTH;
  ci.C = kStart;
  set_means(ci, tallies);
}

// Stop pattern records w[0..2]: a wide bar, a narrow space, a narrow bar
// (ISO/IEC 16390:2007, start and stop characters).
void stop_info(CHARINFO_T& ci, const BARINFO_T* w) {
  ELEMS_T tallies{};
  tally_add(tallies.WB, w[0].WIDTH);
  tally_add(tallies.NS, w[1].WIDTH);
  tally_add(tallies.NB, w[2].WIDTH);
  ci.E[1][1] = w[0].WIDTH;
  ci.E[0][1] = std::max(w[1].WIDTH, w[2].WIDTH);
  ci.S = sum_widths(w, 3);
  ci.WB = w[0].WIDTH + w[2].WIDTH;
  ci.C = kStop;
  set_means(ci, tallies);
}

struct Ranked {
  float width;
  int position;
};

// Sorts five widths ascending by exchange, positions with them.
void rank(Ranked* r) {
  for (int i = 0; i < 4; ++i) {
    for (int j = i + 1; j < 5; ++j) {
      if (r[j].width < r[i].width) std::swap(r[i], r[j]);
    }
  }
}

int32_t ranked_digit(const Ranked* r) {
  bool wide[itf::kDigitElements] = {};
  wide[r[3].position] = true;
  wide[r[4].position] = true;
  return itf::digit_of_wide(wide);
}

// ITF-14 analysis of one pair: the two widest bars and the two widest
// spaces are wide (two of each five, ISO/IEC 16390:2007, symbol character
// encodation).  The margins m1 .. m3 and their offsets 0.5, 0.25 and 4/3
// are this system's own measure of how far the pair is from a misread.
void itf14_pair_info(CHARINFO_T& ci, const BARINFO_T* e) {
  Ranked b[5];
  Ranked sp[5];
  for (int i = 0; i < 5; ++i) {
    b[i] = {e[2 * i].WIDTH, i};
    sp[i] = {e[2 * i + 1].WIDTH, i};
  }
  rank(b);
  rank(sp);
  ci.C = static_cast<uint32_t>(ranked_digit(b) * 16 + ranked_digit(sp));
  ci.S = sum_widths(e, kPair);
  ci.WB = sum_bar_widths(e, kPair);
  ci.RTB = 0;
  const float x = (b[0].width + b[1].width + b[2].width + sp[0].width + sp[1].width + sp[2].width) / 6;
  if (x > 0) {
    const float m1 = std::min(sp[3].width - sp[2].width, b[3].width - b[2].width) / x - 0.5f;
    const float m2 = 1 - std::max({sp[4].width - sp[3].width, sp[2].width - sp[0].width,
                                   b[4].width - b[3].width, b[2].width - b[0].width}) /
                             x;
    const float m3 = (std::min(b[0].width, sp[0].width) / x - 0.25f) * (4.0f / 3.0f);
    ci.V = std::min({m1, m2, m3});
  } else {
    ci.V = 0;
  }
  ELEMS_T tallies{};
  for (int i = 0; i < 3; ++i) {
    tally_add(tallies.NB, b[i].width);
    tally_add(tallies.NS, sp[i].width);
  }
  for (int i = 3; i < 5; ++i) {
    tally_add(tallies.WB, b[i].width);
    tally_add(tallies.WS, sp[i].width);
  }
  set_means(ci, tallies);
}

int32_t itf14_analysis(ANSISCAN_T* asp, ANSIINFO_T* aip) {
  const BARINFO_T* bip = asp->BIP;
  start_info(asp->CIP[0], &bip[1]);
  asp->CIP[0].RTB = 0;
  asp->CIP[0].V = 1;
  int32_t i = 1;
  int32_t k = 5;
  for (; k <= static_cast<int32_t>(asp->BC) - 13 && i < CODESIZE - 1; k += kPair) {
    itf14_pair_info(asp->CIP[i++], &bip[k]);
  }
  CHARINFO_T& stop = asp->CIP[i++];
  stop_info(stop, &bip[k]);
  stop.RTB = 0;
  stop.V = 1;
  aip->S = aip->Z = aip->N = aip->G = 0;
  asp->CC = static_cast<uint16_t>(i);
  return i;
}

int32_t general_analysis(ANSISCAN_T* asp, ANSIINFO_T* aip) {
  const bool patterns_decodable = symbconf(ITF).FLAGS & kItfFlagPatternsDecodable;
  const BARINFO_T* bip = asp->BIP;
  ELEMS_T totals{};
  CHARINFO_T& start = asp->CIP[0];
  start_info(start, &bip[1]);  // not added to the totals
  int32_t i = 1;
  int32_t k = 5;
  for (; k <= static_cast<int32_t>(asp->BC) - 13 && i < CODESIZE - 1; k += kPair) {
    // Split at 7/64 of the pair's width, as the live decoder splits each
    // digit at 7/32 of its own.
    decode_two_width(asp->CIP[i++], totals, &bip[k], kPair, 64.0f / 7.0f, itf_pair_mapper);
  }
  CHARINFO_T& stop = asp->CIP[i++];
  stop_info(stop, &bip[k]);
  set_symbol_statistics(*aip, totals);

  const CHARINFO_T& first_pair = asp->CIP[1];
  if (patterns_decodable) {
    start.V = 1;
  } else {
    start.RTB = first_pair.RTB;
    start.V = margin_ratio(start.RTB, start.E[0][1], elems_narrow_width(first_pair.A));
    if (!(start.V > 0)) start.C = BADCHAR;
  }
  for (int32_t j = 1; j <= i - 2; ++j) two_width_decodability(asp->CIP[j], aip->Z, aip->N);
  const CHARINFO_T& last_pair = asp->CIP[i - 2];
  if (patterns_decodable) {
    stop.V = 1;
  } else {
    stop.RTB = last_pair.RTB;
    two_width_decodability(stop, elems_narrow_width(last_pair.A), elems_ratio(last_pair.A));
    if (!(stop.V > 0)) stop.C = BADCHAR;
  }
  asp->CC = static_cast<uint16_t>(i);
  return i;
}

}  // namespace

int32_t decode_itf_pair(const ElementRing& ring, int32_t p, int32_t direction) {
  return pair_of_split(split_pair(ring_widths(ring, p)), direction);
}

int32_t itf_test_start(SweepInput in, int32_t p, int32_t start) {
  if (following_pairs(start) > kFollowingInWindow) {
    return start_direction_past_window(in.ring, p, start);
  }
  return start_direction(WindowWidths(in.ring, p), in.ring, p, start);
}

int32_t itf_read(SweepInput in, CodewordList& codes, int32_t s, int32_t e, int32_t* direction, int32_t struc) {
  const ElementRing& ring = in.ring;
  const int32_t dir = (*direction == 2) ? 2 : 1;
  const int32_t trailing_mode = unpack_struc(struc).zone_mode;
  // A start, one pair, a stop and the trailing element take 18 elements.
  if (ring_gap(e, s) < 18) return s;
  codes.count = 0;
  if (!codes.push(static_cast<uint32_t>(itf_pattern_first(ring, s, dir)))) return s;
  const int32_t d = dir == 1 ? 3 : 4;  // length of the pattern that ends the symbol
  int32_t c = s + 8 - d;               // the first pair
  uint32_t candidate_count = 0;        // end candidate: codeword count and value
  int32_t candidate_value = kBadChar;
  uint32_t prev_width = 0;
  uint32_t cur_width = 0;
  // The sums of the pair read last, before c: the end pattern at c and the
  // element after it are measured against them.
  PairSums before{};
  for (;;) {
    const uint32_t n = codes.count;
    if (n >= kMaxItfCodewords) return s;
    const int32_t left = ring_gap(e, c);
    const WindowWidths w(ring, c);
    int32_t last = kBadChar;
    // From the second codeword on, a pair has been read before c.
    const auto before_width = [&before] { return before.width(); };
    if (n >= 2 && left >= d &&
        itf_quiet_zone(ring, c + d, kTrailing, trailing_mode, before_width) &&
        can_end_symbol(ring, c + d, before.width(), e, trailing_mode)) {
      last = itf_pattern_last(w, before, dir);
      if (!((struc & kStrucBadCharFails) && candidate_count != 0 && candidate_value != kBadChar)) {
        candidate_count = n + 1;
        candidate_value = last;
      }
    }
    if (n >= 2 && (struc & kStrucEndAtFirstStop) && last != kBadChar) {
      if (!codes.push(static_cast<uint32_t>(last))) return s;
      break;
    }
    if (left < d + kPair) {
      if (left >= d && !codes.push(static_cast<uint32_t>(last))) return s;
      break;
    }
    const SplitPair pair = split_pair(w.w);
    prev_width = cur_width;
    cur_width = pair.sums.width();
    int32_t u = kBadChar;
    // A pair within 2:1 of the one before it (this decoder's own rule).
    if (n < 2 || (cur_width >= prev_width / 2 && prev_width >= cur_width / 2)) {
      u = pair_of_split(pair, dir);
    }
    if (u == kBadChar) {
      // Back to the end candidate, unless that was no end pattern and
      // undecodable pairs fail the read.
      const bool fails = struc & kStrucBadCharFails;
      if (candidate_count >= 2 && (candidate_value != kBadChar || !fails)) {
        c -= kPair * static_cast<int32_t>(n - candidate_count + 1);
        codes.count = candidate_count;
        codes.items[candidate_count - 1] = static_cast<uint32_t>(candidate_value);
        break;
      }
      if (fails) return s;
    }
    if (!codes.push(static_cast<uint32_t>(u))) return s;
    before = pair.sums;
    c += kPair;
  }
  const int32_t end = as_signed(codes.items[codes.count - 1]);
  if ((struc & kStrucMustEndOnStop) && end != kStart && end != kStop) return s;
  if (dir == 2) reverse_words(codes.items, codes.items + codes.count - 1);
  *direction = dir;
  return ring_pos(c + d);
}

// Start pattern, pairs of digits, stop pattern (ISO/IEC 16390:2007, symbol
// structure).
int32_t itf_validate(Codewords codes) {
  const uint32_t n = codes.count;
  if (n < 3) return ENOCHARS;
  if (as_signed(codes[0]) != kStart) return ESTART;
  if (as_signed(codes[n - 1]) != kStop) return ESTOP;
  for (uint32_t i = 1; i + 1 < n; ++i) {
    if (as_signed(codes[i]) == kBadChar) return EBADCHAR;
    if (((codes[i] >> 4) & 0x0F) > 9 || (codes[i] & 0x0F) > 9) return ENDIGIT;
  }
  return 0;
}

int32_t itf_build_text(TextBuffer& text, Codewords codes) {
  // The digits of the pairs, whatever the first and the last codeword are.
  for (uint32_t i = 1; i + 1 < codes.count; ++i) {
    const uint32_t w = codes[i];
    const bool bad = as_signed(w) == kBadChar;
    const uint8_t digits[2] = {static_cast<uint8_t>(bad ? 0xFF : '0' + ((w >> 4) & 0x0F)),
                               static_cast<uint8_t>(bad ? 0xFF : '0' + (w & 0x0F))};
    if (!text.append(digits, 2)) break;
  }
  return 0;
}

int32_t itf_analyse_chars(ANSISCAN_T* asp, ANSIINFO_T* aip, const BARCODE_T*, AnalysisMemos&) {
  if (asp->BC < 18) {
    asp->CC = 0;
    return 0;
  }
  const int32_t flags = symbconf(ITF).FLAGS;
  // Under the GS1 rules a scan of ITF-14's size (fourteen digits give 78
  // element records) gets the ITF-14 analysis.
  const bool itf14_size = general().genspec != 0 && asp->BC >= 78 && asp->BC <= 87;
  if (!(flags & kItfFlagGeneralAnalysis) && ((flags & kItfFlagItf14Analysis) || itf14_size)) {
    return itf14_analysis(asp, aip);
  }
  return general_analysis(asp, aip);
}

uint32_t itf_char_modules(CHARGAIN_T& cg, uint32_t codeword) {
  const int32_t w = as_signed(codeword);
  if (w == kStart || w == kStop) {
    const uint16_t n = w == kStart ? 4 : 3;
    cg.COUNT = cg.SELEM = cg.CMODS = n;
    cg.PATT = w == kStart ? itf::kStartPattern : itf::kStopPattern;
    return 0;
  }
  cg.COUNT = cg.CMODS = kPair;
  if (w == kBadChar) {
    cg.SELEM = 0;
    cg.PATT = 0;
    return kPair;
  }
  cg.SELEM = kPair;
  const uint32_t first = (codeword >> 4) & 0x0F;
  const uint32_t second = codeword & 0x0F;
  cg.PATT = (codeword > 0xFF || first > 9 || second > 9)
                ? 0
                : itf::pair_bits(static_cast<int>(first), static_cast<int>(second));
  return cg.PATT;
}

int32_t itf_init() { return 0; }
void itf_exit() {}

namespace {

// A longer read wins when more than two scans agree on it.
DecodeChoice itf_length_winner(const POLYSCAN_T& v, const uint16_t* agreeing, int base) {
  if ((symbconf(ITF).FLAGS & kItfFlagNoLengthVote) != 0 || v.NUMSCANS < 2) return {base, -1, false};
  uint32_t best = view(*v.SIP[base].BCP->RAW).count;
  int w = base;
  for (int k = base + 1; k < v.NUMSCANS; ++k) {
    const SCANINFO_T& s = v.SIP[k];
    const uint32_t n = view(*s.BCP->RAW).count;
    if (s.BCP->SYMB == ITF && n > best && agreeing[k] > 2) {
      w = k;
      best = n;
    }
  }
  return {w, -1, false};
}

constexpr AveragingRules kItfAveragingRules{itf_length_winner, nullptr, nullptr};

// Printing tolerance, ISO/IEC 16390:2007 (dimensions and tolerances):
// (18 N - 21) / 80 of the X dimension.
float itf_tolerance(const TRADINFO_T& t, float) {
  return floored_tolerance((18 * tolerance_ratio(t) - 21) / 80);
}

// ITF-14 under the GS1 rules: the measuring apertures of the GS1 General
// Specifications (symbol specification tables), 150 micrometres from an X
// of 166 (below it the shared choice), 250 from 494.5 and 500 from 635.
uint16_t itf14_aperture(float x, uint16_t shared) {
  if (x < 166) return shared;
  if (x < 494.5f) return 150;
  if (x < 635) return 250;
  return 500;
}

uint16_t itf_aperture(float x, const CODESTR* text, uint16_t shared) {
  const bool itf14 = text != nullptr && text->LEN == 14;
  return (general().genspec != 0 && itf14) ? itf14_aperture(x, shared) : shared;
}

// ITF-14 (nine codewords) under the GS1 rules always carries its modulo-10
// check digit, whatever the configuration asks to be evaluated.
uint32_t itf_own_checks(const BARCODE_T& bc) {
  if (general().genspec == 0 || view(*bc.RAW).count != 9) return 0;
  const CDFUNC_T& m = symbology(ITF).CD[0];
  return m.CALC(view(*bc.RAW), *bc.COOKED) == m.READ(view(*bc.RAW), *bc.COOKED) ? 0 : ERRMASK_CD;
}

// The stop pattern is too short for a ratio of its own: it takes the scan's.
constexpr GradingRules kItfGradingRules{
    .measure = CharacterMeasure::kTwoWidth,
    .stop_takes_scan_ratio = true,
    .tolerance = itf_tolerance,
    .aperture = itf_aperture,
    .own_checks = itf_own_checks,
};

}  // namespace

namespace {

// The elements from x (count of them), each against the threshold of its
// shade in the pair at `pair`, as the decoder splits them: a pair's own
// elements, or a start or stop pattern beside it.
float margin_against_pair(const ElementRing& ring, int32_t x, int32_t count, int32_t pair) {
  const RingWidths w(ring, pair);
  const float thresholds[2] = {static_cast<float>(threshold_of(alternate_sum(w, 0))),
                               static_cast<float>(threshold_of(alternate_sum(w, 1)))};
  SplitElement elements[kPair];
  for (int32_t i = 0; i < count; ++i) {
    const float width = element_width(ring, x + i);
    const float t = thresholds[ring_gap(x + i, pair) & 1];
    elements[i] = {width, t, width <= t};
  }
  return two_width_margin(elements, count);
}

}  // namespace

// Each character's margin against the decoder's thresholds, 7/32 of the
// alternate sums of a pair: the pairs' own, and the first pair's and the
// last pair's for the patterns beside them (swept in reverse, the stop's
// three elements come first and the start's four last).
void itf_char_margins(const ElementRing& ring, Codewords codes, int32_t s, int32_t,
                      int32_t direction, CharMargins& margins) {
  SweepMargins out(margins, codes, direction);
  const int32_t lead = out.reversed() ? 3 : 4;
  framed_margins(
      out, s, lead, 7 - lead, kPair,
      [&ring](int32_t x, int32_t elements, int32_t beside) {
        return margin_against_pair(ring, x, elements, beside);
      },
      [&ring](int32_t x) { return margin_against_pair(ring, x, kPair, x); });
}

const SYMBDESC_T& itf_descriptor() {
  static const SYMBDESC_T descriptor =
      make_descriptor(ITF, {GRADEX_DECODER_OPS(itf),
                            .AVERAGING = &kItfAveragingRules,
                            .GRADING = &kItfGradingRules});
  return descriptor;
}

}  // namespace gradex
