// EAN/UPC start test and symbol reading from the element ring.
//
// Ring notation: W(q) is the width of the element at q, M(q) the module
// estimate of a digit starting at q (its four widths / 7) and P(q) the pair
// W(q) + W(q+1).  All arithmetic is on the 16-bit integer widths.
//
// Digits are decoded by the reference decode algorithm of ISO/IEC
// 15420:2009 (edge-to-similar-edge distances T1 and T2, bar widths for 1/7
// and 2/8); the guard, delimiter and module tolerances, the ink correction
// and the start tests are this reader's own rules, not the standard's.
#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "base/element_ring.h"
#include "base/settings.h"
#include "symbologies/decoder_memos.h"
#include "symbologies/ean/ean.h"
#include "symbologies/ean/ean_tables.h"
#include "symbologies/width_lanes.h"

namespace gradex {

using namespace ean;

namespace {

// Where the helpers below read widths.  Ring positions go through the ring
// itself (any position, negative offsets included); a start test reads the
// entries from its position in place, by offsets 0 .. kRingWindow - 1 from
// it, without wrapping each one.  Both answer a pointer to at least four
// consecutive entries, and tell whether the element at q is a quiet zone
// cut by the sweep's edge.
struct RingAt {
  const ElementRing& ring;
  const uint16_t* at(int32_t q) const { return ring_widths(ring, q); }
  bool cut_at(int32_t q) const { return cut_by_sweep_edge(ring, q); }
};
struct WindowAt {
  const ElementRing& ring;
  const uint16_t* from;
  int32_t pos;  // the start test's ring position
  const uint16_t* at(int32_t q) const { return from + q; }
  bool cut_at(int32_t q) const { return cut_by_sweep_edge(ring, pos + q); }
};

// x / 7 for a 16-bit x as one multiplication and shift: 74899 is 2^19 / 7
// rounded up, and its excess (5 / 2^19 per unit of x) stays below the
// 1/7 margin for every x below 65536, as the check below confirms for
// each of them.
constexpr int32_t sevenths(uint16_t x) { return static_cast<int32_t>((uint64_t{x} * 74899u) >> 19); }
constexpr bool sevenths_exact() {
  for (uint32_t x = 0; x <= 0xffff; ++x)
    if (sevenths(static_cast<uint16_t>(x)) != static_cast<int32_t>(x / 7)) return false;
  return true;
}
static_assert(sevenths_exact());

// Sums are taken modulo 65536, as ring_width_sum takes them.
template <class A>
int32_t W(A a, int32_t q) { return a.at(q)[0]; }
template <class A>
int32_t M(A a, int32_t q) {
  const uint16_t* x = a.at(q);
  return sevenths(static_cast<uint16_t>(x[0] + x[1] + x[2] + x[3]));
}
template <class A>
int32_t P(A a, int32_t q) {
  const uint16_t* x = a.at(q);
  return static_cast<uint16_t>(x[0] + x[1]);
}

// A pair of elements is about two modules of m: 4/3 to 8/3 of it (this
// reader's tolerance for the two-module guard bar and space pairs).
// Both bounds are always compared (`&`): on noise either may fail, as
// unpredictably as the widths, and a branch on each would often be
// mispredicted.
bool fits(int32_t pair, int32_t m) { return (3 * pair >= 4 * m) & (3 * pair <= 8 * m); }

// Two module estimates differ by more than a factor 1.5 (this reader's own
// limit on the change of module from one character to the next).
bool module_jump(int32_t a, int32_t b) { return 3 * a < 2 * b || 3 * b < 2 * a; }

bool bad(uint32_t w) { return w == kBad; }
bool has(uint32_t w, uint32_t bits) { return (w & bits) != 0; }

// --- Digits ------------------------------------------------------------------

// The four widths of a digit in reading order (r: the four from q in
// reverse) and their module estimate.
struct DigitWidths {
  int32_t w[4];
  int32_t m;
  constexpr DigitWidths(const uint16_t* x, bool r)
      : w{r ? x[3] : x[0], r ? x[2] : x[1], r ? x[1] : x[2], r ? x[0] : x[3]},
        m(sevenths(static_cast<uint16_t>(w[0] + w[1] + w[2] + w[3]))) {}

  // An edge distance in modules lies in 2..5 exactly when 3m <= 2x < 11m
  // for its pair sum x: most windows fail this without a division.
  constexpr bool off_range(int32_t x) const { return 2 * x < 3 * m || 2 * x >= 11 * m; }
  // The window decodes to a digit.
  constexpr bool decodes() const { return m != 0 && !off_range(w[2] + w[3]) && !off_range(w[1] + w[2]); }
  // The edge distance in modules, ((2x / m) + 1) / 2, without dividing: in
  // that range floor(2x / m) is 3..10 and reaches j exactly when 2x >= j * m,
  // so the rounded value is 2 plus the number of the bounds 5m, 7m and 9m
  // that 2x reaches (2..5, the table's range).
  constexpr int32_t modules(int32_t x) const { return 2 + (2 * x >= 5 * m) + (2 * x >= 7 * m) + (2 * x >= 9 * m); }
  constexpr int32_t t1() const { return modules(w[2] + w[3]); }
  constexpr int32_t t2() const { return modules(w[1] + w[2]); }
  // Odd parity (set A) of a window that decodes: T1 + T2 is odd.
  constexpr bool odd() const { return ((t1() + t2()) & 1) != 0; }
};

// One digit of four elements from q (see ean_decode_digit): T1 and T2
// rounded to whole modules, and the digit of their cell (ISO/IEC
// 15420:2009, reference decode algorithm).
template <class A>
uint32_t decode_digit(A a, int32_t q, int32_t d, bool r, int32_t c) {
  const DigitWidths x(a.at(q), r);
  if (!x.decodes()) return kBad;
  const int32_t t1 = x.t1(), t2 = x.t2();
  const DigitCell& cell = ean_digit_table[static_cast<size_t>(cell_index(t1, t2))];
  // Only a cell holding two digits needs the bar modules to tell them apart.
  int8_t digit = cell.low;
  if (cell.high >= 0 && x.w[3] * 16 / x.m + x.w[1] * 16 / x.m + c > cell.threshold16()) digit = cell.high;
  uint32_t v = static_cast<uint32_t>(digit);
  if ((t1 + t2) & 1) v |= kOddParity;
  if (r) v ^= kSetC;
  if (d == 2) v ^= kOddParity;
  return v;
}

// Whether the digit from q decodes at all: decode_digit is kBad exactly
// when this is false (every cell of the table holds a digit), whatever
// the direction flag and correction.  Start tests that only ask this skip
// the bar divisions of a split cell.
template <class A>
bool digit_decodes(A a, int32_t q, bool r) { return DigitWidths(a.at(q), r).decodes(); }

// What the start tests ask of a run of digits read forwards with no
// correction, four elements apart: bit i of `decodes` tells whether digit i
// decodes (DigitWidths::decodes), bit i of `odd` its parity
// (DigitWidths::odd).
struct ForwardDigits {
  uint32_t decodes;
  uint32_t odd;
};

// x / 7 of each 16-bit lane: t = x * 9363 / 2^16 and (t + (x - t) / 2) / 4
// is x * 74899 / 2^19 (sevenths above) taken in 16 bits, as the check below
// confirms for every x.
__m128i lane_sevenths(__m128i x) {
  const __m128i t = _mm_mulhi_epu16(x, _mm_set1_epi16(9363));
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(_mm_sub_epi16(x, t), 1)), 2);
}
constexpr bool lane_sevenths_exact() {
  for (uint32_t x = 0; x <= 0xffff; ++x) {
    const uint32_t t = x * 9363 >> 16;
    if ((t + ((x - t) >> 1)) >> 2 != x / 7) return false;
  }
  return true;
}
static_assert(lane_sevenths_exact());

// DigitWidths' comparisons 2x >= Km (K = 3, 5, 7, 9, 11) for a whole x are
// x >= ceil(Km / 2), that is x >= (K - 1) / 2 * m + ceil(m / 2): bounds
// below 2^16 for every module estimate (at most 65535 / 7), so that they
// and x, taken up to 65535 (beyond, x reaches every bound either way), fit
// 16-bit lanes, as the check below confirms.
constexpr bool half_module_bounds_exact() {
  for (uint32_t m = 0; m <= 0xffff / 7; ++m)
    for (uint32_t k = 3; k <= 11; k += 2)
      if ((k - 1) / 2 * m + (m + 1) / 2 != (k * m + 1) / 2 || (k * m + 1) / 2 > 0xffff)
        return false;
  return true;
}
static_assert(half_module_bounds_exact());

// DigitWidths' answers for the four digits of the sixteen widths from x,
// with T1's pair sums in lanes 0-3 and T2's in lanes 4-7 of one register:
// the same sums and comparisons, all eight at once.
[[gnu::always_inline]] inline ForwardDigits four_forward_digits(const uint16_t* x) {
  const __m128i lo = eight_widths(x);      // digits 0 and 1
  const __m128i hi = eight_widths(x + 8);  // digits 2 and 3
  // Transposed: lanes 0-3 of w01 hold width 0 of each digit, lanes 4-7
  // width 1; w23 widths 2 and 3.
  const __m128i a = _mm_unpacklo_epi16(lo, hi), b = _mm_unpackhi_epi16(lo, hi);
  const __m128i w01 = _mm_unpacklo_epi16(a, b), w23 = _mm_unpackhi_epi16(a, b);
  // The four-width sums wrap at 16 bits, as DigitWidths takes them; each
  // digit's module estimate in lanes i and i + 4.
  const __m128i halves = _mm_add_epi16(w01, w23);
  const __m128i sums = _mm_add_epi16(halves, _mm_shuffle_epi32(halves, 0x4E));
  const __m128i m = lane_sevenths(sums);
  // Widths 2 and 1 beside widths 3 and 2: their sums T1's and T2's pairs.
  const __m128i w2w1 = _mm_castpd_si128(_mm_move_sd(_mm_castsi128_pd(w01), _mm_castsi128_pd(w23)));
  const __m128i w3w2 = _mm_shuffle_epi32(w23, 0x4E);
  const __m128i pairs = _mm_adds_epu16(w2w1, w3w2);
  const __m128i half_m = _mm_srli_epi16(_mm_add_epi16(m, _mm_set1_epi16(1)), 1);
  const __m128i b3 = _mm_add_epi16(m, half_m), b5 = _mm_add_epi16(b3, m);
  const __m128i b7 = _mm_add_epi16(b5, m), b9 = _mm_add_epi16(b7, m);
  const __m128i b11 = _mm_add_epi16(b9, m);
  const __m128i zero = _mm_setzero_si128();
  const auto reaches = [&](__m128i bound) {
    return _mm_cmpeq_epi16(_mm_subs_epu16(bound, pairs), zero);
  };
  // In range: 3m <= 2x < 11m, which no x is for m = 0 (DigitWidths asks
  // for m != 0 as well); a digit decodes when both its pairs are.
  const __m128i in_range = _mm_andnot_si128(reaches(b11), reaches(b3));
  const __m128i decodes = _mm_and_si128(in_range, _mm_shuffle_epi32(in_range, 0x4E));
  // T1 + T2 is 4 plus the bounds 5m, 7m and 9m that the two reach: its
  // parity is that of the six comparisons.
  const __m128i reached = _mm_xor_si128(_mm_xor_si128(reaches(b5), reaches(b7)), reaches(b9));
  const __m128i odd = _mm_xor_si128(reached, _mm_shuffle_epi32(reached, 0x4E));
  const uint32_t bits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(decodes, odd)));
  return {bits & 0xF, bits >> 8 & 0xF};
}

// The k digits (at most eight) from x, four elements apart.
[[gnu::always_inline]] inline ForwardDigits forward_digits(const uint16_t* x, int32_t k) {
  ForwardDigits d = four_forward_digits(x);
  if (k > 4) {
    const ForwardDigits more = four_forward_digits(x + 16);
    d.decodes |= more.decodes << 4;
    d.odd |= more.odd << 4;
  }
  const uint32_t first_k = (1u << k) - 1;
  return {d.decodes & first_k, d.odd & first_k};
}

template <class A>
int32_t ink_correction_at(A a, int32_t q, int32_t k1, int32_t k2, int32_t k3, int32_t k4) {
  const int32_t w1 = W(a, q + k1), w2 = W(a, q + k2), w3 = W(a, q + k3), w4 = W(a, q + k4);
  const int32_t sum = w1 + w2 + w3 + w4;
  return sum == 0 ? 0 : (w1 - w2 + w3 - w4) * 32 / sum;
}

template <class A>
[[gnu::always_inline]] inline bool quiet_zone(A a, int32_t q, int32_t o, QuietSide side, int32_t n, int32_t mode) {
  const int32_t w = W(a, q);
  if (w >= general().timeout || a.cut_at(q)) return true;
  switch (mode) {
    case 0:
      return true;
    case 1:
      return side == QuietSide::kAfter ? w >= P(a, q + 1) : w >= P(a, q - 2);
    case 2:
      return w >= M(a, q + o) * n / 2;
    default:
      return w >= M(a, q + o) * n;
  }
}

// --- Guards ------------------------------------------------------------------

// For whole numbers fits(pair, m) is ceil(4m / 3) <= pair <= floor(8m / 3),
// and for any module estimate (at most 65535 / 7) both bounds are below
// 2^15: the bounds of each 16-bit lane's pair.
struct TwoModuleBounds {
  __m128i low;
  __m128i high;
};

TwoModuleBounds two_module_bounds(int32_t m) {
  return {_mm_set1_epi16(static_cast<int16_t>((4 * m + 2) / 3)),
          _mm_set1_epi16(static_cast<int16_t>(8 * m / 3))};
}

// The same bounds of each lane's own module estimate m: (4m + 2) / 3 as
// t * 43691 / 2^17 for t = 4m + 2, and 8m / 3 as m * 43691 / 2^14 (the
// product's high half shifted up, its low half down), both exact for every
// module estimate, as the check below confirms.
constexpr uint32_t kThirds = 43691;  // 2^17 / 3 rounded up
TwoModuleBounds two_module_bounds(__m128i m) {
  const __m128i thirds = _mm_set1_epi16(static_cast<int16_t>(kThirds));
  const __m128i t = _mm_add_epi16(_mm_slli_epi16(m, 2), _mm_set1_epi16(2));
  const __m128i low = _mm_srli_epi16(_mm_mulhi_epu16(t, thirds), 1);
  const __m128i high = _mm_or_si128(_mm_slli_epi16(_mm_mulhi_epu16(m, thirds), 2),
                                    _mm_srli_epi16(_mm_mullo_epi16(m, thirds), 14));
  return {low, high};
}
constexpr bool lane_bounds_exact() {
  for (uint32_t m = 0; m <= 0xffff / 7; ++m) {
    const uint32_t t = 4 * m + 2, product = m * kThirds;
    const uint32_t high = (product >> 16 << 2 & 0xffff) | (product & 0xffff) >> 14;
    if (t * kThirds >> 17 != t / 3 || high != 8 * m / 3) return false;
  }
  return true;
}
static_assert(lane_bounds_exact());

// Each lane of `pairs` outside its bounds: not 0, else 0.  Unsigned: a
// pair within them leaves both saturated differences 0.
__m128i pairs_outside(__m128i pairs, const TwoModuleBounds& b) {
  return _mm_or_si128(_mm_subs_epu16(b.low, pairs), _mm_subs_epu16(pairs, b.high));
}
// Each lane of `pairs` within its bounds: all ones, else 0.
__m128i pairs_within(__m128i pairs, const TwoModuleBounds& b) {
  return _mm_cmpeq_epi16(pairs_outside(pairs, b), _mm_setzero_si128());
}

// Whether the n pairs (n at most 8) from x on, P(x) to P(x + n - 1), all
// fit two modules of m, compared at once in 16-bit lanes without a branch
// on each.
bool pairs_fit(const uint16_t* x, int32_t n, int32_t m) {
  const __m128i pairs = _mm_add_epi16(eight_widths(x), eight_widths(x + 1));
  const uint32_t inside =
      static_cast<uint32_t>(_mm_movemask_epi8(pairs_within(pairs, two_module_bounds(m))));
  const uint32_t first_n = (1u << (2 * n)) - 1;  // two mask bits a lane
  return (inside & first_n) == first_n;
}

template <class A>
[[gnu::always_inline]] inline uint32_t start_guard(A a, int32_t q, int32_t d) {
  const bool ok = d == 1 ? fits(P(a, q + 1), M(a, q + 4)) : fits(P(a, q), M(a, q - 4));
  return ok ? kStartGuard : kBad;
}

template <class A>
[[gnu::always_inline]] inline uint32_t end_guard(A a, int32_t q, int32_t d) {
  const bool ok = d == 1 ? fits(P(a, q), M(a, q - 4)) : fits(P(a, q + 1), M(a, q + 4));
  return ok ? kEndGuard : kBad;
}

[[gnu::always_inline]] inline uint32_t centre_guard(RingAt ring, int32_t q) {
  const int32_t m = (M(ring, q - 4) + M(ring, q + 5)) / 2;
  return pairs_fit(ring.at(q), 4, m) ? kCentreGuard : kBad;
}

template <class A>
[[gnu::always_inline]] inline uint32_t upce_end_guard(A a, int32_t q, int32_t d) {
  const int32_t first = d == 1 ? q : q + 1;
  const int32_t m = d == 1 ? M(a, q - 4) : M(a, q + 7);
  return pairs_fit(a.at(first), 5, m) ? kUpceEndGuard : kBad;
}

// The add-on guard 1011 (ISO/IEC 15420:2009, add-on symbols): a bar and a
// space (about two modules), a space and a two-module bar (about three),
// narrower together than the gap before them (this reader's tolerances).
// All five comparisons are made (`&`): on noise any of them may fail.
bool addon_guard_shape(int32_t m, int32_t a, int32_t b, int32_t gap) {
  return (m < a) & (a < 3 * m) & (2 * m < b) & (b < 4 * m) & (a + b < gap);
}

// After the gap element g (forward sweep).
uint32_t addon_guard_after(RingAt ring, int32_t g) {
  return addon_guard_shape(M(ring, g + 4), P(ring, g + 1), P(ring, g + 2), W(ring, g)) ? kAddonGuard
                                                                                            : kBad;
}

// Before the gap, q the first guard element in sweep order (reversed sweep).
template <class A>
[[gnu::always_inline]] inline uint32_t addon_guard_before(A a, int32_t q) {
  return addon_guard_shape(M(a, q - 4), P(a, q + 1), P(a, q), W(a, q + 3)) ? kAddonGuard : kBad;
}

// The add-on delimiter 01 (ISO/IEC 15420:2009, add-on symbols): its pair
// between 1.5 and 2.5 modules of the digits on either side (this reader's
// tolerance).
template <class A>
[[gnu::always_inline]] inline uint32_t addon_delimiter(A a, int32_t q) {
  const int32_t t = 2 * P(a, q);
  const int32_t after = M(a, q + 2);
  const int32_t before = M(a, q - 4);
  const bool ok = (3 * after < t) & (t < 5 * after) & (3 * before < t) & (t < 5 * before);
  return ok ? kAddonDelimiter : kBad;
}

// --- The codeword list, by entry (entry 1 is the first codeword) ---------------

uint32_t entry(const CodewordList& codes, uint32_t k) {
  return k >= 1 && k <= codes.count ? codes.items[k - 1] : kBad;
}
void put(CodewordList& codes, uint32_t k, uint32_t v) { codes.set(k - 1, v); }

bool any_bad(const CodewordList& codes, uint32_t first, uint32_t last) {
  for (uint32_t k = first; k <= last; ++k)
    if (bad(entry(codes, k))) return true;
  return false;
}

// The list emptied and sized for n entries; false when it cannot hold them.
[[gnu::always_inline]] inline bool start_list(CodewordList& codes, uint32_t n) {
  return codes.resize(0) && codes.resize(n);
}

constexpr int32_t kFailed = -1;  // a reader that read nothing

// n digits from q into entries first .. first + n - 1 (direction 1) or the
// other way round (direction 2); answers the position after the run.
int32_t read_digit_run(RingAt ring, CodewordList& codes, uint32_t first, int32_t n, int32_t q, int32_t d,
                       bool r) {
  int32_t c = ink_correction_at(ring, q, -2, -1, 4 * n, 4 * n + 1);
  if (r) c = -c;
  int32_t ref = P(ring, q - 2) / 2;
  uint32_t last = first;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t at = q + 4 * i;
    const int32_t m = M(ring, at);
    const uint32_t v = module_jump(m, ref) ? kBad : decode_digit(ring, at, d, r, c);
    last = d == 1 ? first + static_cast<uint32_t>(i) : first + static_cast<uint32_t>(n - 1 - i);
    put(codes, last, v);
    ref = m;
  }
  const int32_t after = q + 4 * n;
  if (module_jump(P(ring, after) / 2, ref)) put(codes, last, kBad);
  return after;
}

// Whether read_digit_run would store no -1 for the same run, found without
// storing or working out any digit (a digit is -1 for the same widths
// whatever its direction and correction).
bool digit_run_fits(RingAt ring, int32_t n, int32_t q, bool r) {
  int32_t ref = P(ring, q - 2) / 2;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t at = q + 4 * i;
    const int32_t m = M(ring, at);
    if (module_jump(m, ref) || !digit_decodes(ring, at, r)) return false;
    ref = m;
  }
  return !module_jump(P(ring, q + 4 * n) / 2, ref);
}

// --- Reading context ------------------------------------------------------------

// The reader's packed STRUC byte, by name.
struct ReadSettings {
  bool strict;            // bit 0: any -1 fails the read
  bool checked;           // bit 1: parity and set checks
  bool far_guard;         // bit 2: a variant is tried only when its far guard is there
  bool partial_addon;     // bit 3: an add-on that ends after three or four digits is kept as read
  int32_t quiet_mode;     // bits 4-5: the quiet-zone test after the symbol
  explicit ReadSettings(int32_t struc) : ReadSettings(unpack_struc(struc)) {}

 private:
  explicit ReadSettings(StrucValues v)
      : strict(v.first), checked(v.second), far_guard(v.third), partial_addon(v.fourth),
        quiet_mode(v.zone_mode) {}
};

struct Read {
  RingAt ring;
  CodewordList& codes;
  int32_t s;  // element before the symbol in sweep order
  int32_t e;  // limit: the read never goes beyond it
  ReadSettings settings;
  int32_t* direction;

  bool strict() const { return settings.strict; }
  bool checked() const { return settings.checked; }
  int32_t quiet_mode() const { return settings.quiet_mode; }
  int32_t span() const { return ring_gap(e, s); }
  // A symbol ending at `end` (the element after it) lies within the limit.
  bool ends_within(int32_t end) const { return ring_gap(end, s) <= span(); }
};

// The quiet zone after a symbol is measured in modules of the digit next to
// it: the one before a three-element guard, or before the six-element
// UPC-E end guard.  The modules asked for are the minimum quiet zones of
// ISO/IEC 15420:2009 (quiet zones): 7 after EAN-13, EAN-8 and UPC-E (UPC-A
// is read as an EAN-13), 11 before an EAN-13 and 9 before a UPC-E, 5
// after an add-on; the start tests ask 7 before a symbol read forwards, 7
// after a UPC-E swept from its end and 5 after an add-on swept from its end.
constexpr int32_t kBeforeGuard3 = -7;
constexpr int32_t kBeforeGuard6 = -10;

// --- Main-symbol readers: each answers the position after the symbol or kFailed ---

// The readers fail early where they can: where a main symbol ends follows
// from its layout alone, so a symbol beyond the limit fails before anything
// is read, and a strict read (any -1 fails it) first makes sure that none of
// its guards and digits will be -1, before it works out a single digit.

// The checks are pure, so their order cannot change the answer: the guards
// first, the far one (the start test did not look at it) ahead of the rest.

// EAN-13 and EAN-8 share one shape: `half` digits in each half.
bool two_halves_fit(RingAt ring, int32_t s, int32_t half, int32_t q1, int32_t q2) {
  return !bad(end_guard(ring, q2, 1)) && !bad(centre_guard(ring, q1)) && !bad(start_guard(ring, s, 1)) &&
         digit_run_fits(ring, half, s + 4, false) && digit_run_fits(ring, half, q1 + 5, true);
}

int32_t read_two_halves(Read& rd, int32_t s, int32_t half) {
  CodewordList& codes = rd.codes;
  const uint32_t centre = 2 + static_cast<uint32_t>(half);
  const uint32_t last = 2 * centre - 1;  // end guard entry
  const int32_t q1 = s + 4 + 4 * half;    // centre guard
  const int32_t q2 = q1 + 5 + 4 * half;   // end guard
  const int32_t end = q2 + 3;
  if (!rd.ends_within(end) || !start_list(codes, last)) return kFailed;
  if (rd.strict() && !two_halves_fit(rd.ring, s, half, q1, q2)) return kFailed;
  put(codes, 1, start_guard(rd.ring, s, 1));
  read_digit_run(rd.ring, codes, 2, half, s + 4, 1, false);
  put(codes, centre, centre_guard(rd.ring, q1));
  read_digit_run(rd.ring, codes, centre + 1, half, q1 + 5, 1, true);
  put(codes, last, end_guard(rd.ring, q2, 1));
  if (rd.strict() && any_bad(codes, 1, last)) return kFailed;

  if (has(entry(codes, 2), kOddParity)) {
    *rd.direction = 1;
  } else {
    // Swept from the end guard: the first run read right-half digits.
    reverse_words(&codes.items[1], &codes.items[last - 2]);
    for (uint32_t k = 2; k < last; ++k)
      if (k != centre && !bad(entry(codes, k))) put(codes, k, entry(codes, k) ^ kSetC);
    *rd.direction = 2;
  }
  if (rd.checked()) {
    for (uint32_t k = 2; k < centre; ++k) {
      const uint32_t sets = entry(codes, k) & kSetC;
      if (half == 6 ? has(sets, kRightHalf) : sets != kOddParity) return kFailed;
    }
    for (uint32_t k = centre + 1; k < last; ++k)
      if ((entry(codes, k) & kSetC) != kSetC) return kFailed;
  }
  return ring_pos(end);
}

int32_t read_ean13(Read& rd, int32_t s) { return read_two_halves(rd, s, 6); }
int32_t read_ean8(Read& rd, int32_t s) { return read_two_halves(rd, s, 4); }

// The checks both UPC-E readers make on their eight codewords.
bool upce_checks_pass(const Read& rd) {
  if (rd.strict() && any_bad(rd.codes, 1, 8)) return false;
  if (!rd.checked()) return true;
  for (uint32_t k = 2; k <= 7; ++k)
    if (has(entry(rd.codes, k), kRightHalf)) return false;
  return upce_check_digit(view(rd.codes)) >= 0;
}

// UPC-E swept from its start guard at s (d 1) or from its end guard (d 2):
// the guard at s, six digits, the other guard at q.
int32_t read_upce(Read& rd, int32_t s, int32_t d) {
  const bool forward = d == 1;
  const int32_t digits = s + (forward ? 4 : 7);
  const int32_t q = digits + 4 * 6;
  const int32_t end = q + (forward ? 6 : 3);
  const auto guard_at_s = [&] { return forward ? start_guard(rd.ring, s, 1) : upce_end_guard(rd.ring, s, 2); };
  const auto guard_at_q = [&] { return forward ? upce_end_guard(rd.ring, q, 1) : start_guard(rd.ring, q, 2); };
  if (!rd.ends_within(end) || !start_list(rd.codes, 8)) return kFailed;
  if (rd.strict() && (bad(guard_at_q()) || bad(guard_at_s()) || !digit_run_fits(rd.ring, 6, digits, false)))
    return kFailed;
  put(rd.codes, forward ? 1 : 8, guard_at_s());
  read_digit_run(rd.ring, rd.codes, 2, 6, digits, d, false);
  put(rd.codes, forward ? 8 : 1, guard_at_q());
  if (!upce_checks_pass(rd)) return kFailed;
  if (!forward && !quiet_zone(rd.ring, end, kBeforeGuard3, QuietSide::kBefore, 9, std::max(rd.quiet_mode(), 1)))
    return kFailed;
  *rd.direction = d;
  return ring_pos(end);
}

// --- Add-on readers --------------------------------------------------------------

enum class Addon { kNone, kRead, kDamaged };

// An add-on after the main symbol, a its end (the gap element of 7 to 12
// modules, ISO/IEC 15420:2009, add-on symbols); on kRead,
// *end is the position after the add-on.  A -1 in the add-on fails the read
// under STRUC bit 0, as it does in the main symbol; without a guard after
// the gap there is no add-on.
Addon read_addon_after(Read& rd, int32_t a, int32_t* end) {
  CodewordList& codes = rd.codes;
  const uint32_t main_count = codes.count;
  if (ring_gap(rd.e, a) <= 7 || bad(addon_guard_after(rd.ring, a))) return Addon::kNone;
  if (!codes.resize(19)) return Addon::kNone;
  for (uint32_t k = main_count + 1; k <= 15; ++k) put(codes, k, kFiller);
  put(codes, 16, kAddonGuard);
  const int32_t c = ink_correction_at(rd.ring, a, 2, 1, 8, 9);
  put(codes, 17, decode_digit(rd.ring, a + 4, 1, false, c));
  if (rd.strict() && bad(entry(codes, 17))) return Addon::kDamaged;

  int32_t q = a + 8;
  int32_t q2 = q;
  uint32_t j = 18;
  for (; j <= 26; j += 2) {
    if (ring_gap(rd.e, q) < 6) break;
    if (!codes.resize(std::max(codes.count, j + 1))) return Addon::kDamaged;
    const uint32_t delimiter = addon_delimiter(rd.ring, q);
    const uint32_t digit = decode_digit(rd.ring, q + 2, 1, false, c);
    put(codes, j, delimiter);
    put(codes, j + 1, digit);
    if (rd.strict() && (bad(delimiter) || bad(digit))) {
      // No delimiter after the second digit or later: the add-on ends here.
      // Anything else missing is a damaged add-on.
      if (j > 18 && bad(delimiter)) break;
      return Addon::kDamaged;
    }
    q += 6;
    if (j == 18) q2 = q;
  }
  if (j == 18) {
    codes.resize(main_count);
    return Addon::kNone;
  }
  if (!rd.settings.partial_addon && j < 26) {
    j = 20;
    q = q2;
  }
  if (!quiet_zone(rd.ring, q, -4, QuietSide::kBefore, 5, rd.quiet_mode())) {
    codes.resize(main_count);
    return Addon::kNone;
  }
  codes.resize(j - 1);
  *end = ring_pos(q);
  return Addon::kRead;
}

// An add-on ahead of a reversed main symbol, read from s + 1 in sweep order;
// `digits` is 2 or 5.  kDamaged when a -1 fails it under STRUC bit 0.
Addon read_addon_before(Read& rd, int32_t s, int32_t digits) {
  CodewordList& codes = rd.codes;
  const uint32_t main_count = codes.count;
  const uint32_t count = digits == 2 ? 19 : 25;
  if (!codes.resize(count)) return Addon::kDamaged;
  for (uint32_t k = main_count + 1; k <= 15; ++k) put(codes, k, kFiller);
  int32_t q = s + 1;
  // The digits are read back to front (direction 2), their bars in the
  // positions a forward read has its spaces: the correction takes the
  // sense of every other reversed run, bars minus spaces.
  const int32_t c = digits == 2 ? -ink_correction_at(rd.ring, q, 5, 4, 11, 12) : -ink_correction_at(rd.ring, q, 5, 4, 11, 10);
  for (uint32_t k = count; k > 17; k -= 2) {
    put(codes, k, decode_digit(rd.ring, q, 2, false, c));
    put(codes, k - 1, addon_delimiter(rd.ring, q + 4));
    q += 6;
    if (rd.strict() && any_bad(codes, k - 1, k)) return Addon::kDamaged;
  }
  put(codes, 17, decode_digit(rd.ring, q, 2, false, c));
  put(codes, 16, addon_guard_before(rd.ring, q + 4));
  if (rd.strict() && any_bad(codes, 16, 17)) return Addon::kDamaged;
  return Addon::kRead;
}

// --- Variant readers: each answers the end of what it read, or s ------------------

int32_t main_reader(Read& rd, MainSymbol main, int32_t s, int32_t direction) {
  switch (main) {
    case MainSymbol::kEan13:
      return read_ean13(rd, s);
    case MainSymbol::kEan8:
      return read_ean8(rd, s);
    case MainSymbol::kUpcE:
      return read_upce(rd, s, direction == 2 ? 2 : 1);
  }
  return kFailed;
}

// Variants 0, 1 and 8: the main symbol from s, an add-on after it on a
// forward read, else the quiet zone after the symbol.
int32_t read_with_addon_after(Read& rd, const Variant& v) {
  const int32_t end = main_reader(rd, v.main, rd.s, v.direction);
  if (end == kFailed) return rd.s;
  if (*rd.direction == 1) {
    int32_t addon_end = end;
    switch (read_addon_after(rd, end, &addon_end)) {
      case Addon::kRead:
        return addon_end;
      case Addon::kDamaged:
        return rd.s;
      case Addon::kNone:
        break;
    }
  }
  int32_t offset = kBeforeGuard3, modules = 7, mode = rd.quiet_mode();
  if (v.main == MainSymbol::kUpcE) {
    offset = kBeforeGuard6;
    mode = std::max(mode, 1);
  } else if (v.main == MainSymbol::kEan13 && *rd.direction == 2) {
    modules = 11;
  }
  return quiet_zone(rd.ring, end, offset, QuietSide::kBefore, modules, mode) ? end : rd.s;
}

// Variants 2 to 7: a reversed main symbol behind an add-on of 14 or 32 elements.
int32_t read_reversed_with_addon(Read& rd, const Variant& v) {
  const int32_t lead = addon_lead_elements(v.addon_before);
  const int32_t end = main_reader(rd, v.main, rd.s + lead, 2);
  if (end == kFailed || *rd.direction != 2) return rd.s;
  if (read_addon_before(rd, rd.s, v.addon_before) == Addon::kDamaged) return rd.s;
  return end;
}

int32_t read_variant(Read& rd, const Variant& v) {
  if (v.addon_before > 0) return read_reversed_with_addon(rd, v);
  if (v.main == MainSymbol::kUpcE && v.direction == 2) {
    const int32_t end = read_upce(rd, rd.s, 2);
    return end == kFailed ? rd.s : end;
  }
  return read_with_addon_after(rd, v);
}

// --- Start test ---------------------------------------------------------------------

// The start test's packed START byte, by name.
struct StartSettings {
  int32_t quiet_mode;  // the quiet-zone test before the symbol
  int32_t guard_mode;  // 2 or 3: the guard is tested; 1 or more: the digits follow it
  int32_t digits;      // digits that must decode
  explicit StartSettings(int32_t start) : StartSettings(unpack_start(start)) {}

 private:
  explicit StartSettings(StartValues v) : quiet_mode(v.quiet_mode), guard_mode(v.second), digits(v.third) {}
};

// The start tests read the entries from their position p in place: every
// offset they use lies in 0 .. 40 (the seventh digit of an add-on at most;
// forward digits are read four at a time, so up to eight of them, the last
// ending at 38), within the window ring_widths(ring, p) gives.  They only
// ask whether digits decode and, forwards, their parity.

// The checks before any digit at the eight positions from x, lane i for
// position x + i, with the same 16-bit sums as P and M and the answers
// fits, addon_delimiter and pairs_fit give, in the bits of
// EanFirstChecksMemo::answers.  Each lane reads the widths at offsets
// 1 .. 10 from its position.
uint32_t first_check_answers(const uint16_t* x) {
  const auto pair = [x](int32_t k) {
    return _mm_add_epi16(eight_widths(x + k), eight_widths(x + k + 1));
  };
  const __m128i p1 = pair(1), p2 = pair(2), p3 = pair(3), p4 = pair(4), p5 = pair(5);
  const __m128i m1 = lane_sevenths(_mm_add_epi16(p1, p3));
  const __m128i m4 = lane_sevenths(_mm_add_epi16(p4, pair(6)));
  const __m128i m7 = lane_sevenths(_mm_add_epi16(pair(7), pair(9)));
  // start_guard(a, 0, 1): the pair after the position fits the digit after it.
  const __m128i start_guard = pairs_within(p1, two_module_bounds(m4));
  // upce_end_guard(a, 0, 2): the five pairs from 1 fit the digit after them.
  const TwoModuleBounds b7 = two_module_bounds(m7);
  const __m128i upce_outside =
      _mm_or_si128(_mm_or_si128(_mm_or_si128(pairs_outside(p1, b7), pairs_outside(p2, b7)),
                                _mm_or_si128(pairs_outside(p3, b7), pairs_outside(p4, b7))),
                   pairs_outside(p5, b7));
  const __m128i upce_guard = _mm_cmpeq_epi16(upce_outside, _mm_setzero_si128());
  // bad(addon_delimiter(a, 5)) is false: 3M < 2P(5) < 5M for the modules M
  // of the digits on either side, that is floor(3M / 2) < P(5) < ceil(5M / 2)
  // (both bounds below 2^15, so signed lanes take the larger and smaller).
  const auto above = [](__m128i m) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(m, m), m), 1);
  };
  const auto below = [](__m128i m) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(m, 2), m), _mm_set1_epi16(1)),
                          1);
  };
  const __m128i least = _mm_max_epi16(above(m1), above(m7));
  const __m128i most = _mm_min_epi16(below(m1), below(m7));
  // Signed lanes compare a pair from 2^15 on as below 0: it fails the
  // lower bound, as it fails the upper one unsigned.
  const __m128i delimiter = _mm_and_si128(_mm_cmpgt_epi16(p5, least), _mm_cmpgt_epi16(most, p5));
  const auto lane_bits = [](__m128i a, __m128i b) {
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(a, b)));
  };
  return lane_bits(start_guard, delimiter) | lane_bits(upce_guard, _mm_setzero_si128()) << 16;
}

// Whether the widths at offsets 1 .. 10 from x are those kept from `kept`:
// the first eight compared in lanes, the last two as one 32-bit word.
bool same_check_widths(const uint16_t* kept, const uint16_t* x) {
  const __m128i first = _mm_cmpeq_epi16(eight_widths(kept + 1), eight_widths(x + 1));
  uint32_t kept_last, x_last;
  std::memcpy(&kept_last, kept + 9, sizeof kept_last);
  std::memcpy(&x_last, x + 9, sizeof x_last);
  return (_mm_movemask_epi8(first) == 0xFFFF) & (kept_last == x_last);
}

// The answers at ring position pos (window x) and the seven positions
// after it, worked out and kept.
uint32_t remember_first_checks(EanFirstChecksMemo& memo, const uint16_t* x, int32_t pos) {
  memo.base = static_cast<uint32_t>(pos);
  std::memcpy(memo.widths, x, sizeof memo.widths);
  memo.answers = first_check_answers(x);
  return memo.answers;
}

// The answer bits of the checks (in bit 0, 8 and 16 of the memo's answers
// at a position once they are shifted down to it).
constexpr uint32_t kStartGuardFits = 1, kFirstDelimiterFits = 1u << 8,
                   kReversedUpceGuardFits = 1u << 16;
constexpr uint32_t kAllFirstChecks = kStartGuardFits | kFirstDelimiterFits | kReversedUpceGuardFits;

// The checks a start setting leaves out, which pass as if they held: the
// guards below guard mode 2, the first delimiter for no digits.  Looked up
// by the setting's seven bits, which costs less than working it out.
constexpr std::array<uint32_t, 128> kUntestedChecks = [] {
  std::array<uint32_t, 128> untested{};
  for (int32_t start = 0; start < 128; ++start) {
    const StartValues v = unpack_start(start);
    untested[static_cast<size_t>(start)] =
        (v.second < 2 ? kStartGuardFits | kReversedUpceGuardFits : 0) |
        (v.third == 0 ? kFirstDelimiterFits : 0);
  }
  return untested;
}();
uint32_t untested_checks(int32_t start) {
  return kUntestedChecks[static_cast<size_t>(start & 127)];
}

// The checks each test makes before any digit: a test whose checks fail
// answers 0.  They are pure functions of the window, so making them all,
// and in another order than the tests once did, changes no answer.  The
// reversed UPC-E test's quiet zone, which costs the most and is needed the
// least, is left to that test.
class FirstChecks {
 public:
  // The memo's answers as the start setting takes them.  The guards and
  // the delimiter are worked out in lanes (first_check_answers) without a
  // branch on any of them: on noise the start guard passes at about three
  // positions in ten, at random, and the one branch on all three together
  // is all that is left to mispredict.  A missing first delimiter ends the
  // add-on test as a missing first digit does; it is the cheaper of the
  // two to check.
  FirstChecks(uint32_t answers, int32_t start)
      : bits_((answers | untested_checks(start)) & kAllFirstChecks) {}
  // The quiet zones before the forward and add-on tests, where a mode asks
  // for them (the default asks for none).
  void take_quiet_zones(WindowAt a, const StartSettings& st) {
    if (forward() && !quiet_zone(a, 0, 4, QuietSide::kAfter, 7, st.quiet_mode))
      bits_ &= ~kStartGuardFits;
    if (addon() && !quiet_zone(a, 0, 1, QuietSide::kAfter, 5, st.quiet_mode))
      bits_ &= ~kFirstDelimiterFits;
  }
  // The start guard, and the quiet zone before it.
  bool forward() const { return (bits_ & kStartGuardFits) != 0; }
  // The first add-on delimiter, and the quiet zone before it.
  bool addon() const { return (bits_ & kFirstDelimiterFits) != 0; }
  // The UPC-E end guard swept from its end.
  bool upce_guard() const { return (bits_ & kReversedUpceGuardFits) != 0; }
  // Either of the last two.
  bool addon_or_upce_guard() const {
    return (bits_ & (kFirstDelimiterFits | kReversedUpceGuardFits)) != 0;
  }
  bool any() const { return bits_ != 0; }

 private:
  uint32_t bits_;
};

// The tests' digits, once their checks before them have passed.

// The forward test's answer for k digits (1 .. 7) that all decode, by
// their parities (bit i: digit i odd): the other digits all of the first
// digit's parity 15 (from four digits on, 3), otherwise an odd first digit
// 12, an even one 8.
constexpr int32_t forward_answer(int32_t k, uint32_t odd) {
  const uint32_t all = (1u << k) - 1;
  if (odd == 0 || odd == all) return k >= 4 ? 3 : EAN_START_FORWARD;
  return (odd & 1) != 0 ? 12 : 8;
}

// The same answers looked up by k and the parities, which costs less than
// working them out without a branch (the parities being as random as the
// widths on noise, a branch on them would often be mispredicted).
constexpr auto kForwardAnswers = [] {
  std::array<std::array<int8_t, 128>, 8> answers{};
  for (int32_t k = 1; k < 8; ++k)
    for (uint32_t odd = 0; odd < (1u << k); ++odd)
      answers[static_cast<size_t>(k)][odd] = static_cast<int8_t>(forward_answer(k, odd));
  return answers;
}();

int32_t forward_digits_test(WindowAt a, const StartSettings& st) {
  const int32_t k = st.digits;
  if (k == 0) return EAN_START_FORWARD;
  // Read forwards with no correction, the parity bit of the codeword is the
  // parity of the window.
  const ForwardDigits d = forward_digits(a.at(st.guard_mode != 0 ? 4 : 0), k);
  const int32_t r = kForwardAnswers[static_cast<size_t>(k)][d.odd];
  return r & -static_cast<int32_t>(d.decodes == (1u << k) - 1);
}

// The add-on test's digits from 1, six elements apart (a digit and the
// delimiter after it), as a sweep from an add-on's end meets them: a
// two-digit add-on before UPC-E or before EAN-8 / EAN-13, or a five-digit
// one before any.  The checks are pure, so they are made one after the
// other without a loop over the digits, each only while a test still asks
// for it.
int32_t addon_digits_test(WindowAt a, const StartSettings& st) {
  constexpr int32_t kTwoDigits = EAN_START_UPCE_ADDON2 | EAN_START_ADDON2;
  const int32_t k = st.digits;
  // The first two digits, as many as asked for: a missing one ends the test.
  if (k >= 1 && !digit_decodes(a, 1, false)) return 0;
  if (k >= 2 && !digit_decodes(a, 7, false)) return 0;
  // Five digits: every digit asked for, and the delimiters after the
  // second and the third.
  bool five = k < 2 || !bad(addon_delimiter(a, 11));
  if (k >= 3) five = five && digit_decodes(a, 13, false) && !bad(addon_delimiter(a, 17));
  for (int32_t i = 3; i < k; ++i) five = five && digit_decodes(a, 1 + 6 * i, false);
  // Two digits: the add-on guard after the second, then the main symbol's
  // end guard after it and the digit that follows.
  int32_t two = kTwoDigits;
  if (k >= 3) {
    if (bad(addon_guard_before(a, 11))) {
      two = 0;
    } else {
      if (bad(upce_end_guard(a, 14, 2))) two &= ~EAN_START_UPCE_ADDON2;
      if (bad(end_guard(a, 14, 2))) two &= ~EAN_START_ADDON2;
    }
  }
  if (k >= 4) {
    if ((two & EAN_START_UPCE_ADDON2) && !digit_decodes(a, 21, true)) two &= ~EAN_START_UPCE_ADDON2;
    if ((two & EAN_START_ADDON2) && !digit_decodes(a, 18, true)) two &= ~EAN_START_ADDON2;
  }
  return two | (five ? EAN_START_ADDON5 : 0);
}

int32_t reversed_upce_digits_test(WindowAt a, const StartSettings& st) {
  if (!quiet_zone(a, 0, 7, QuietSide::kAfter, 7, std::max(st.quiet_mode, 1))) return 0;
  const int32_t k = st.digits;
  if (k == 0) return EAN_START_UPCE_REVERSED;
  const ForwardDigits d = forward_digits(a.at(st.guard_mode != 0 ? 7 : 0), k);
  return d.decodes == (1u << k) - 1 ? EAN_START_UPCE_REVERSED : 0;
}

// The add-on and reversed UPC-E tests behind their checks at ring position
// pos, out of line: they are asked at fewer positions than the forward
// test, which is left without a call or a register to save.
[[gnu::noinline]] int32_t addon_and_upce_tests(const ElementRing& ring, int32_t pos, int32_t start,
                                               FirstChecks checks) {
  const StartSettings st(start);
  const WindowAt a{ring, ring_widths(ring, pos), pos};
  int32_t r = 0;
  if (checks.addon()) r |= addon_digits_test(a, st);
  if (checks.upce_guard()) r |= reversed_upce_digits_test(a, st);
  return r;
}

// The three tests behind their checks at ring position pos, out of line:
// most positions never get here.  It takes what it needs in registers and
// makes its own view of the window, so that the positions that do not get
// here store nothing for it.
[[gnu::noinline]] int32_t tests_behind_checks(const ElementRing& ring, int32_t pos, int32_t start,
                                              FirstChecks checks) {
  const StartSettings st(start);
  const WindowAt a{ring, ring_widths(ring, pos), pos};
  const int32_t r = checks.forward() ? forward_digits_test(a, st) : 0;
  if (checks.addon_or_upce_guard())
    return r | addon_and_upce_tests(ring, pos, start, checks);
  return r;
}

// The tests at ring position pos under a start setting that asks for quiet
// zones: out of line, as the default asks for none.
[[gnu::noinline]] int32_t tests_behind_quiet_zones(const ElementRing& ring, int32_t pos,
                                                   int32_t start, FirstChecks checks) {
  checks.take_quiet_zones(WindowAt{ring, ring_widths(ring, pos), pos}, StartSettings(start));
  return checks.any() ? tests_behind_checks(ring, pos, start, checks) : 0;
}

// The start test at ring position pos, given the answers of its checks
// before any digit (in the memo's bits 0, 8 and 16).
[[gnu::always_inline]] inline int32_t start_test_after_checks(const ElementRing& ring, int32_t pos,
                                                              int32_t start, uint32_t answers) {
  // No check passed: no test can pass, whatever quiet zones the setting
  // asks for.
  const FirstChecks checks(answers, start);
  if (!checks.any()) return 0;
  if (StartSettings(start).quiet_mode != 0)
    return tests_behind_quiet_zones(ring, pos, start, checks);
  return tests_behind_checks(ring, pos, start, checks);
}

// The start test at ring position pos when the memo does not hold the
// answers there: they are worked out for pos and the seven positions after
// it.  Out of line, as the finder's next seven tests, at the positions
// after pos, take their answers from the memo.
[[gnu::noinline]] int32_t start_test_remembering(const ElementRing& ring, EanFirstChecksMemo& memo,
                                                 int32_t pos, int32_t start) {
  const uint32_t answers = remember_first_checks(memo, ring_widths(ring, pos), pos);
  return start_test_after_checks(ring, pos, start, answers);
}

}  // namespace

// --- Exported helpers ---------------------------------------------------------------

uint32_t ean_decode_digit(const ElementRing& ring, int32_t q, int32_t d, bool r, int32_t c) {
  return decode_digit(RingAt{ring}, q, d, r, c);
}

int32_t ink_correction(const ElementRing& ring, int32_t q, int32_t k1, int32_t k2, int32_t k3, int32_t k4) {
  return ink_correction_at(RingAt{ring}, q, k1, k2, k3, k4);
}

bool ean_quiet_zone(const ElementRing& ring, int32_t q, int32_t o, QuietSide side, int32_t n, int32_t mode) {
  return quiet_zone(RingAt{ring}, q, o, side, n, mode);
}

namespace {

// The variants worth trying from s, each one's far guard checked when
// need_far_guard asks for it (see ean_candidates).
uint32_t variants_to_try(const ElementRing& ring, int32_t start_bits, int32_t s, int32_t e, bool need_far_guard) {
  const int32_t c = ring_gap(e, s);
  if (c <= 32) return 0;
  const RingAt a{ring};
  auto far_guard = [&](int32_t at) { return !need_far_guard || !bad(end_guard(a, s + at, 1)); };
  auto centre = [&](int32_t at) { return !bad(centre_guard(a, s + at)); };
  uint32_t set = 0;
  if ((start_bits & 0x03) && c >= 43 && centre(20) && far_guard(41)) set |= 1u << 0;
  if ((start_bits & 0x07) && c >= 59 && centre(28) && far_guard(57)) set |= 1u << 1;
  if ((start_bits & 0x08) && (!need_far_guard || !bad(upce_end_guard(a, s + 28, 1)))) set |= 1u << 8;
  if ((start_bits & EAN_START_UPCE_REVERSED) && far_guard(31)) set |= 1u << 9;
  if (start_bits & EAN_START_ADDON5) {
    if (c >= 65 && far_guard(63)) set |= 1u << 3;
    if (c >= 75 && centre(52) && far_guard(73)) set |= 1u << 5;
    if (c >= 91 && centre(60) && far_guard(89)) set |= 1u << 7;
  }
  if (start_bits & EAN_START_ADDON2) {
    if (c >= 57 && centre(34) && far_guard(55)) set |= 1u << 4;
    if (c >= 73 && centre(42) && far_guard(71)) set |= 1u << 6;
  }
  if ((start_bits & EAN_START_UPCE_ADDON2) && c >= 47 && far_guard(45)) set |= 1u << 2;
  return set;
}

// The candidates' reads from s, in table order, lowest bit first, up to
// the first that reads a symbol: out of line, as on noise most reads have
// no candidate.
[[gnu::noinline]] int32_t read_candidates(const ElementRing& ring, CodewordList& codes, int32_t s,
                                          int32_t e, int32_t* direction, int32_t struc,
                                          uint32_t candidates) {
  *direction = 1;
  Read rd{RingAt{ring}, codes, s, e, ReadSettings(struc), direction};
  constexpr uint32_t kAllVariants = (1u << ean_variant_table.size()) - 1;
  for (uint32_t left = candidates & kAllVariants; left != 0; left &= left - 1) {
    const size_t i = static_cast<size_t>(std::countr_zero(left));
    codes.resize(0);
    const int32_t r = ring_pos(read_variant(rd, ean_variant_table[i]));
    if (r != s) return r;
  }
  return s;
}

}  // namespace

uint32_t ean_candidates(const ElementRing& ring, int32_t start_bits, int32_t s, int32_t e, int32_t struc) {
  return variants_to_try(ring, start_bits, s, e, ReadSettings(struc).far_guard);
}

// --- Descriptor operations ------------------------------------------------------------

int32_t ean_test_start(SweepInput in, int32_t p, int32_t start) {
  const int32_t pos = ring_pos(p);
  // The memo's answers, when it holds them for the widths at pos.
  EanFirstChecksMemo& memo = in.memos.ean.first_checks;
  const uint32_t d = static_cast<uint32_t>(pos) - memo.base;
  if (d < EanFirstChecksMemo::kPositions &&
      same_check_widths(memo.widths + d, ring_widths(in.ring, pos)))
    return start_test_after_checks(in.ring, pos, start, memo.answers >> d);
  return start_test_remembering(in.ring, memo, pos, start);
}

int32_t ean_read(SweepInput in, CodewordList& codes, int32_t s, int32_t e, int32_t* direction, int32_t struc) {
  s = ring_pos(s);
  e = ring_pos(e);
  const ReadSettings settings(struc);
  // A strict read checks its far guard before anything else and fails
  // without it (the far guard each candidate test checks is the one its
  // reader checks first), so that, under STRUC bit 0 as under bit 2, a
  // variant without it is not tried at all.  On noise this turns away
  // most reads, the forward UPC-E one above all, before any of them starts.
  const uint32_t candidates =
      variants_to_try(in.ring, *direction, s, e, settings.far_guard || settings.strict);
  if (candidates == 0) return s;
  return read_candidates(in.ring, codes, s, e, direction, struc, candidates);
}

}  // namespace gradex
