#include "symbologies/databar/rss.h"

#include <emmintrin.h>

#include <algorithm>
#include <utility>

#include "base/element_ring.h"
#include "base/settings.h"
#include "symbologies/check_chars.h"
#include "symbologies/databar/rss_join.h"
#include "symbologies/databar/rss_lanes.h"
#include "symbologies/databar/rss_tables.h"

namespace gradex {

using namespace rss;

namespace {

int32_t W(const ElementRing& ring, int32_t x) { return element_width(ring, ring_pos(x)); }
uint8_t T(const ElementRing& ring, int32_t x) { return element_type(ring, ring_pos(x)); }
int32_t dist(int32_t y, int32_t x) { return ring_gap(ring_pos(y), ring_pos(x)); }
int32_t sum16(const ElementRing& ring, int32_t x, int32_t k) {
  return ring_width_sum(ring, ring_pos(x), k);
}

}  // namespace

// --- Value and width arithmetic ------------------------------------------------
// The value of a set of element widths and its inverse: ISO/IEC 24724:2011,
// the annex routine that generates element widths from a value.

int32_t rss_value(const int32_t* widths, int32_t n, int32_t max_width, int32_t no_narrow) {
  return set_value(widths, n, max_width, no_narrow);
}

bool rss_widths(int32_t value, int32_t modules, int32_t n, int32_t max_width, int32_t no_narrow,
                int32_t* widths) {
  if (value < 0 || n < 1 || n > 16 || modules < n || modules > 64 || max_width < 1) return false;
  int64_t val = value;
  uint32_t narrow_mask = 0;
  int32_t bar = 0;
  for (; bar < n - 1; ++bar) {
    int32_t w = 1;
    int64_t sub = 0;
    narrow_mask |= 1u << bar;
    for (;; ++w, narrow_mask &= ~(1u << bar)) {
      // The remaining elements need a module each.
      if (w > modules - (n - bar - 1)) return false;
      sub = sets_after(modules, w, n, bar, narrow_mask != 0, max_width, no_narrow);
      val -= sub;
      if (val < 0) break;
    }
    val += sub;
    modules -= w;
    widths[bar] = w;
  }
  widths[bar] = modules;
  // A value beyond the sets leaves an impossible last element or a set of
  // another value.
  for (int32_t i = 0; i < n; ++i)
    if (widths[i] < 1 || widths[i] > max_width) return false;
  return set_value(widths, n, max_width, no_narrow) == value;
}

namespace {

struct CharKind {
  const Group* groups;
  int32_t count;
  int32_t elements_per_set;
  bool first_on_even;  // first set on elements 1, 3, 5 ... (inside characters)
  bool expanded;       // no_narrow swapped
  int32_t values;
};

CharKind char_kind(uint32_t c) {
  if (c & kLimitedBit) return {kLimitedGroups.data(), 7, 7, false, false, kLimitedValues};
  if (c & kExpandedBit) return {kExpandedGroups.data(), 5, 4, false, true, kExpandedValues};
  if (c & kParityBit) return {kInsideGroups.data(), 4, 4, true, false, kInsideValues};
  return {kOutsideGroups.data(), 5, 4, false, false, kOutsideValues};
}

void reverse_ints(int32_t* w, int32_t n) {
  for (int32_t i = 0, j = n - 1; i < j; ++i, --j) {
    const int32_t t = w[i];
    w[i] = w[j];
    w[j] = t;
  }
}

}  // namespace

int32_t rss_value_to_widths(uint32_t c, int32_t* widths) {
  if (c == kUndecoded || (c & kPatternBit)) return 0;
  const CharKind k = char_kind(c);
  const int32_t v = static_cast<int32_t>(value_of(c));
  if (v >= k.values) return 0;
  int32_t g = 0;
  for (int32_t i = 0; i < k.count; ++i)
    if (k.groups[i].g <= v) g = i;
  const Group& row = k.groups[g];
  const int32_t rest = v - row.g;
  int32_t first[7]{}, second[7]{};
  const int32_t nn1 = k.expanded ? 0 : 1;
  if (!rss_widths(rest / row.t, row.mod1, k.elements_per_set, row.wide1, nn1, first) ||
      !rss_widths(rest % row.t, row.mod2, k.elements_per_set, row.wide2, 1 - nn1, second))
    return 0;
  const int32_t n = 2 * k.elements_per_set;
  for (int32_t i = 0; i < k.elements_per_set; ++i) {
    widths[2 * i + (k.first_on_even ? 1 : 0)] = first[i];
    widths[2 * i + (k.first_on_even ? 0 : 1)] = second[i];
  }
  if (c & kReversedBit) reverse_ints(widths, n);
  return n;
}

uint32_t rss_module_pattern(const int32_t* widths, int32_t n, bool parity) {
  uint32_t p = 0;
  bool dark = !parity;
  for (int32_t i = 0; i < n; ++i, dark = !dark)
    for (int32_t m = 0; m < widths[i] && m < 32; ++m) p = (p << 1) | (dark ? 1u : 0u);
  return p;
}

// --- Finders and characters ---------------------------------------------------

namespace {

// The finder test on w[0..4] = W(q .. q + 4); the sums wrap at 16 bits
// like ring_width_sum. Inline: the start tests run it several times at
// every element. A finder's 15 modules end in two 1-module elements
// (ISO/IEC 24724:2011, the finder pattern tables), so its first pair sum
// spans 8 to 11 of the 4 elements' 12 to 14 modules; the ratio window
// 19/24 .. 28/25 around that is this reader's own tolerance.
inline int32_t finder_bits(const uint16_t* w) {
  // Elements without width (an emptied ring) are no finder.
  int32_t r = 0;
  int64_t s4 = static_cast<uint16_t>(w[1] + w[2] + w[3] + w[4]);
  int64_t s2 = static_cast<uint16_t>(w[1] + w[2]);
  if (s4 > 0 && 24 * s2 >= 19 * s4 && 25 * s4 >= 28 * s2) r |= 1;
  s4 = static_cast<uint16_t>(w[0] + w[1] + w[2] + w[3]);
  s2 = static_cast<uint16_t>(w[2] + w[3]);
  if (s4 > 0 && 24 * s2 >= 19 * s4 && 25 * s4 >= 28 * s2) r |= 2;
  return r;
}

}  // namespace

int32_t rss_detect_finder(const ElementRing& ring, int32_t q) {
  return finder_bits(ring_widths(ring, q));
}

// The finder's value from its pair sums: the first and third pairs span 14
// of its 15 modules and the last pair 2; the first two widths e1 (1..3) and
// e2 (1..8) name the finder (ISO/IEC 24724:2011, the finder pattern tables
// of Omnidirectional and Expanded).
// The module counts of the four pair sums are tested as they are formed,
// the cheapest rejection first; every count is a pure function of the
// widths, so the answer is that of testing them all. Each pair sum is
// below 2^17, so every numerator and divisor is below 2^31: the 32-bit
// unsigned quotients are those of 64-bit signed division.
uint32_t rss_finder_value(const ElementRing& ring, int32_t q, bool backwards, bool parity) {
  const uint16_t* w = ring_widths(ring, q);
  // The pair sums in sweep order.
  uint32_t s[4];
  for (int i = 0; i < 4; ++i) {
    const int k = backwards ? 3 - i : i;
    s[i] = uint32_t{w[k]} + w[k + 1];
  }
  const uint32_t x = (1000 * (s[0] + s[2]) + 7) / 14;
  if (x == 0) return kUndecoded;
  const auto modules = [&](int i) { return static_cast<int32_t>((1000 * s[i] + x / 2) / x); };
  if (modules(3) != 2) return kUndecoded;
  const int32_t m0 = modules(0), m2 = modules(2);
  if (m0 + m2 != 14) return kUndecoded;
  const int32_t e2 = modules(1) - m2 + 1, e1 = m0 - e2;
  if (e1 < 1 || e1 > 3 || e2 < 1 || e2 > 8) return kUndecoded;
  const int32_t code = kFinderIndex.code[e1][e2];
  if (code < 0) return kUndecoded;
  uint32_t f = static_cast<uint32_t>(code) | kPatternBit;
  if (backwards) f |= kReversedBit;
  if (parity) f |= kParityBit;
  return f;
}

// The value of a data character from its 8 widths and the element after it:
// 15 modules for an Omnidirectional inside character, 16 for an outside one,
// 17 for an Expanded one; the element set sums and widest elements per group
// and the set values are those of ISO/IEC 24724:2011 (the data character
// group tables). Module counts come from the pair sums, rounded to the
// module, from the element after the character back (this reader's own).
int32_t rss_char_value(const int32_t* w, int32_t m, int32_t next) {
  if (m != 15 && m != 16 && m != 17) return -1;
  int64_t total = 0;
  for (int i = 0; i < 8; ++i) total += w[i];
  const int64_t x = 1000 * total / m;
  if (x <= 0) return -1;
  const int64_t h = x / 2;
  int32_t n[8];
  int64_t v = (1000 * (static_cast<int64_t>(w[7]) + w[8]) + h) / x - next;
  if (v <= 0 || v > 64) return -1;
  n[7] = static_cast<int32_t>(v);
  for (int i = 6; i >= 0; --i) {
    v = (1000 * (static_cast<int64_t>(w[i]) + w[i + 1]) + h) / x - n[i + 1];
    if (v < 1 || v > 64) return -1;
    n[i] = static_cast<int32_t>(v);
  }
  const bool inside = m == 15;
  int32_t first[4], second[4];
  for (int i = 0; i < 4; ++i) {
    first[i] = n[2 * i + (inside ? 1 : 0)];
    second[i] = n[2 * i + (inside ? 0 : 1)];
  }
  const int32_t s1 = first[0] + first[1] + first[2] + first[3];
  const int32_t top = inside ? 10 : 12;
  if (s1 % 2 != 0 || s1 < 4 || s1 > top) return -1;
  const int32_t g = (top - s1) / 2;
  const Group& row = inside ? kInsideGroups[g] : (m == 16 ? kOutsideGroups[g] : kExpandedGroups[g]);
  if (s1 != row.mod1) return -1;
  bool first_narrow = false;
  for (int32_t e : first) {
    if (e > row.wide1) return -1;
    first_narrow |= e == 1;
  }
  if (m == 17 && (n[0] > 4 || !first_narrow)) return -1;
  int32_t value = row.t * rss_value(first, 4, row.wide1, m == 17 ? 0 : 1) + row.g;
  int32_t s2 = 0;
  bool second_narrow = false;
  for (int32_t e : second) {
    if (e > row.wide2) return -1;
    s2 += e;
    second_narrow |= e == 1;
  }
  if (s2 != row.mod2) return -1;
  if (m != 17 && !second_narrow) return -1;
  if (inside && n[0] >= 5) return -1;
  value += rss_value(second, 4, row.wide2, m == 17 ? 1 : 0);
  return value;
}

// The character's width sum must lie within half a module either way of
// m modules of the finder's module (ref over 14 modules, with the factors
// 29 and 27 a little beyond that): this reader's own tolerance.
uint32_t rss_read_char(const ElementRing& ring, int32_t x, int32_t ref, int32_t next, int32_t m,
                       bool backwards, bool parity) {
  int32_t w[9];
  int64_t total = 0;
  for (int i = 0; i < 8; ++i) {
    w[i] = W(ring, backwards ? x + 7 - i : x + i);
    total += w[i];
  }
  if (!(29 * total >= static_cast<int64_t>(ref) * (2 * m - 1) &&
        27 * total <= static_cast<int64_t>(ref) * (2 * m + 1)))
    return kUndecoded;
  w[8] = W(ring, backwards ? x - 1 : x + 8);
  const int32_t v = rss_char_value(w, m, next);
  if (v < 0) return kUndecoded;
  uint32_t c = static_cast<uint32_t>(v);
  if (parity) c |= kParityBit;
  if (backwards) c |= kReversedBit;
  if (m == 17) c |= kExpandedBit;
  return c;
}

namespace {

// Finder of the wanted variant at q, or -1.
uint32_t variant_finder(const ElementRing& ring, int32_t q, bool backwards, bool parity,
                        bool expanded) {
  const uint32_t f = rss_finder_value(ring, q, backwards, parity);
  if (f == kUndecoded) return f;
  return ((f & kExpandedBit) != 0) == expanded ? f : kUndecoded;
}

int32_t read_pair(const ElementRing& ring, int32_t h, uint32_t* slot, int32_t before,
                  int32_t avail, int32_t ref, bool expanded, bool backwards, bool parity,
                  uint32_t f) {
  const uint32_t v = value_of(f);
  if (v >= static_cast<uint32_t>(expanded ? kExpandedFinders : kOmniFinders)) return 0;
  const int32_t first = expanded ? kExpandedFinder[v].widths[0] : kOmniFinder[v].widths[0];
  const int32_t g = h + before;
  int32_t k = 0;
  if (before >= 8) {
    const int32_t m = expanded ? 17 : (backwards ? 15 : 16);
    slot[0] = rss_read_char(ring, g - 8, ref, backwards ? 1 : first, m, false, parity);
    k = 1;
  }
  slot[k] = f;
  if (avail - before - 5 < 8) return k;
  const int32_t m = expanded ? 17 : (backwards ? 16 : 15);
  slot[k + 1] = rss_read_char(ring, g + 5, ref, backwards ? first : 1, m, true, !parity);
  return k + 2;
}

int32_t read_half(const ElementRing& ring, uint32_t* slot, int32_t h, int32_t avail, bool parity) {
  if (avail <= 4) return h;
  const int32_t q = h + 8;
  const int32_t found = rss_detect_finder(ring, q);
  int32_t k = 0;
  if (found & 1) {
    const uint32_t f = variant_finder(ring, q, false, parity, false);
    if (f != kUndecoded)
      k = read_pair(ring, h, slot, 8, avail, sum16(ring, q, 4), false, false, parity, f);
  }
  if (found & 2) {
    const uint32_t f = variant_finder(ring, q, true, parity, false);
    if (f != kUndecoded)
      k = read_pair(ring, h, slot, 8, avail, sum16(ring, q + 1, 4), false, true, parity, f);
  }
  return k == 3 ? h + 21 : h;
}

// Answers the end position and the number of slots written.
int32_t read_segment(const ElementRing& ring, int32_t pos, uint32_t* slot, int32_t avail,
                     bool parity, bool has_left, int32_t* written) {
  *written = 0;
  if (avail <= 4) return pos;
  const int32_t off = has_left ? 8 : 0;
  const int32_t q = pos + off;
  const int32_t found = rss_detect_finder(ring, q);
  int32_t k = 0;
  uint32_t f = kUndecoded;
  if (found & 1) f = variant_finder(ring, q, false, parity, true);
  if (f != kUndecoded) {
    k = read_pair(ring, pos, slot, off, avail, sum16(ring, q, 4), true, false, parity, f);
  } else if (found & 2) {
    f = variant_finder(ring, q, true, parity, true);
    if (f != kUndecoded)
      k = read_pair(ring, pos, slot, off, avail, sum16(ring, q + 1, 4), true, true, parity, f);
  }
  if (k == 0) return pos;
  *written = k == 3 ? 3 : 2;
  return k == 3 ? pos + 21 : pos + 13;
}

uint32_t guard(bool parity) { return kGuard | (parity ? kParityBit : 0); }

}  // namespace

bool rss_check_struc(Codewords list, int32_t struc) {
  if (rss_struc_needs_every_char(struc))
    for (uint32_t i = 0; i < list.count; ++i)
      if (list[i] == kUndecoded) return false;
  if (rss_struc_needs_guard_ends(struc)) {
    if (list.count == 0 || !is_guard(list[0], kGuard) || !is_guard(list[list.count - 1], kGuard))
      return false;
  }
  return true;
}

void rss_reverse_codewords(CodewordList& list) {
  if (list.count >= 2) reverse_words(list.items, list.items + list.count - 1);
  for (uint32_t i = 0; i < list.count; ++i) {
    uint32_t& c = list.items[i];
    if (c == kUndecoded) continue;
    if (is_pattern(c)) {
      c ^= kReversedBit;
    } else if (!is_guard(c, kGuard) && !is_guard(c, kLimitedLeftGuard)) {
      c ^= kReversedBit | kParityBit;
    }
  }
}

int32_t rss_read_omni(const ElementRing& ring, CodewordList& list, int32_t s, int32_t e,
                      int32_t struc) {
  const bool p = T(ring, s + 1) != ELEM_LIGHT;
  uint32_t w[8] = {guard(p), 0, 0, 0, 0, 0, 0, 0};
  const int32_t r1 = read_half(ring, &w[1], s + 2, dist(e, s + 2), !p);
  if (r1 == ring_pos(s + 2) || r1 == s + 2) return s;
  uint32_t count = 4;
  int32_t end = r1;
  const int32_t r2 = read_half(ring, &w[4], r1, dist(e, r1), p);
  if (r2 != r1) {
    if (dist(e, r2) < 1) {
      count = 7;
      end = r2;
    } else {
      count = 8;
      w[7] = guard(!p);
      end = r2 + 1;
    }
  } else if (dist(e, r1) > 0) {
    count = 5;
    w[4] = guard(p);
    end = r1 + 1;
  }
  list.clear();
  for (uint32_t i = 0; i < count; ++i) list.push(w[i]);
  if (!rss_check_struc(view(list), struc)) return s;
  return ring_pos(end);
}

int32_t rss_read_expanded(const ElementRing& ring, CodewordList& list, int32_t s, int32_t e,
                          int32_t start, int32_t struc) {
  bool c = T(ring, s + 1) != ELEM_LIGHT;
  if (dist(e, s + 1) <= 1) return s;
  list.clear();
  list.push(guard(c));
  int32_t pos = s + 2;
  bool has_left = (start & kStartExpandedFinderFirst) == 0;
  for (;;) {
    c = !c;
    uint32_t slot[3] = {0, 0, 0};
    int32_t written = 0;
    const int32_t r = read_segment(ring, pos, slot, dist(e, pos), c, has_left, &written);
    if (written == 0) break;
    // Room for the segment and the closing guard within a stored list.
    if (list.count + written + 1 > kMaxCodewords) break;
    for (int32_t i = 0; i < written; ++i) list.push(slot[i]);
    has_left = true;
    pos = r;
  }
  if (dist(e, pos) > 0) {
    list.push(guard(!c));
    pos = pos + 1;
  }
  if (list.count <= 2 || !rss_check_struc(view(list), struc)) return s;
  if ((start & kStartExpandedForward) == 0) {
    list.items[0] ^= kParityBit;
    list.items[list.count - 1] ^= kParityBit;
  }
  return ring_pos(pos);
}

// --- Descriptor operations ---------------------------------------------------------

int32_t rss_init() { return 0; }
void rss_exit() {}

namespace {

// The start tests at p read the widths and types of the elements from p
// on in place (see ring_widths): w[j] = W(p + j), t[j] = T(p + j).

// An Expanded row that begins with a finder right after the candidate.
bool finder_first(const uint16_t* w, const uint8_t* t) {
  const int32_t f = finder_bits(w + 2);
  return ((f & 1) && t[2] == ELEM_DARK) || ((f & 2) && t[2] == ELEM_LIGHT);
}

// The start bits of the finder tests (omnidirectional and Expanded) at p.
int32_t finder_start_bits(const uint16_t* w, const uint8_t* t) {
  const int32_t f = finder_bits(w + 10);
  const uint8_t d = t[10];
  int32_t r = 0;
  if (f & 1) r = d != ELEM_DARK ? 5 : 10;
  if (f & 2) r |= d == ELEM_LIGHT ? 10 : 5;
  if (f == 0 && finder_first(w, t)) r |= kStartExpandedFinderFirst;
  return r;
}

int32_t finder_start_bits_at(const ElementRing& ring, int32_t p) {
  return finder_start_bits(ring_widths(ring, p), ring_types(ring, p));
}

// --- The start test in lanes ---------------------------------------------------
// The start test at p forms the answers at p .. p + 6 at once, lane k of
// each register below holding what belongs to p + k: the finder runs it at
// nearly every position in turn, and the lanes do the work of seven
// positions for little more than one position took alone. The answer at
// p + k also takes the tests at p + k + 1 (there the Limited forward test
// is the reversed test at p + k, and the finder bits tell a row that begins
// after a bar), from lane k + 1; lane 7 has no lane after it and is no
// answer.

__m128i lanes_equal(__m128i v, int16_t x) { return _mm_cmpeq_epi16(v, _mm_set1_epi16(x)); }

// The types T(p + o + k) in 16-bit lanes (the load reaches t[o + 7]).
__m128i types_from(const uint8_t* t, int32_t o) {
  return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(t + o)),
                           _mm_setzero_si128());
}

// finder_bits' ratio check on each lane's unsigned four-element and pair
// sums s4 and s2, as a lane mask. madd of the flipped sums forms the
// products exactly in 32 bits: 24 s2 - 19 s4 is its sum of (24, -19)
// times them plus 5 x 32768, 25 s4 - 28 s2 its sum of (-28, 25) times
// them less 3 x 32768.
__m128i finder_ratio_fits(__m128i s4, __m128i s2) {
  const __m128i first_ratio = _mm_set_epi16(-19, 24, -19, 24, -19, 24, -19, 24);
  const __m128i second_ratio = _mm_set_epi16(25, -28, 25, -28, 25, -28, 25, -28);
  const auto fits = [&](__m128i sums) {
    return _mm_and_si128(
        _mm_cmpgt_epi32(_mm_madd_epi16(sums, first_ratio), _mm_set1_epi32(-5 * 32768 - 1)),
        _mm_cmpgt_epi32(_mm_madd_epi16(sums, second_ratio), _mm_set1_epi32(3 * 32768 - 1)));
  };
  const __m128i low = _mm_unpacklo_epi16(flip(s2), flip(s4));
  const __m128i high = _mm_unpackhi_epi16(flip(s2), flip(s4));
  return _mm_andnot_si128(lanes_equal(s4, 0), _mm_packs_epi32(fits(low), fits(high)));
}

// finder_bits at p + o + k: its first and its second bit as lane masks.
struct FinderLanes {
  __m128i first, second;
};

FinderLanes finder_lanes(const uint16_t* w, int32_t o) {
  const __m128i w1 = eight_widths(w + o + 1), w2 = eight_widths(w + o + 2),
                w3 = eight_widths(w + o + 3);
  const __m128i s2_first = _mm_add_epi16(w1, w2), s2_second = _mm_add_epi16(w2, w3);
  const __m128i s4_first = _mm_add_epi16(s2_first, _mm_add_epi16(w3, eight_widths(w + o + 4)));
  const __m128i s4_second = _mm_add_epi16(_mm_add_epi16(eight_widths(w + o), w1), s2_second);
  return {finder_ratio_fits(s4_first, s2_first), finder_ratio_fits(s4_second, s2_second)};
}

// finder_start_bits at p + k, and finder_first there, from finder_lanes
// at p + 2 + k (`first`) and at p + 10 + k (`f`).
struct FinderStartLanes {
  __m128i bits, first;
};

FinderStartLanes finder_start_lanes(const uint8_t* t, const FinderLanes& first,
                                    const FinderLanes& f) {
  const __m128i d = types_from(t, 10), d_first = types_from(t, 2);
  // 5, or 10 for the first bit on a bar and for the second on a space.
  const __m128i five = _mm_set1_epi16(5), five_to_ten = _mm_set1_epi16(5 ^ 10);
  const __m128i on_bar = _mm_and_si128(lanes_equal(d, ELEM_DARK), five_to_ten);
  const __m128i on_space = _mm_and_si128(lanes_equal(d, ELEM_LIGHT), five_to_ten);
  const __m128i r = _mm_or_si128(_mm_and_si128(f.first, _mm_xor_si128(five, on_bar)),
                                 _mm_and_si128(f.second, _mm_xor_si128(five, on_space)));
  const __m128i finder_first =
      _mm_or_si128(_mm_and_si128(first.first, lanes_equal(d_first, ELEM_DARK)),
                   _mm_and_si128(first.second, lanes_equal(d_first, ELEM_LIGHT)));
  const __m128i no_finder_then_first =
      _mm_andnot_si128(_mm_or_si128(f.first, f.second), finder_first);
  return {_mm_or_si128(
              r, _mm_and_si128(no_finder_then_first, _mm_set1_epi16(kStartExpandedFinderFirst))),
          finder_first};
}

// 52 x for the unsigned lanes x.
WideLanes times_52(__m128i x) {
  const __m128i k = _mm_set1_epi16(52);
  const __m128i low = _mm_mullo_epi16(x, k), high = _mm_mulhi_epu16(x, k);
  return {_mm_unpacklo_epi16(low, high), _mm_unpackhi_epi16(low, high)};
}

// rss_limited_guard_fits and rss_limited_pairs_fit in 32-bit lanes, on the
// character sum a and the 52-fold guard and least and greatest pair sums
// (every product is below 2^25); x + 52 <= y is taken as x < y - 51.
__m128i limited_verdict(__m128i a, __m128i guard52, __m128i least52, __m128i greatest52) {
  const __m128i a3 = _mm_add_epi32(a, _mm_add_epi32(a, a));
  const __m128i a5 = _mm_add_epi32(a, _mm_slli_epi32(a, 2));
  const __m128i a7 = _mm_sub_epi32(_mm_slli_epi32(a, 3), a);
  const __m128i a19 = _mm_add_epi32(_mm_slli_epi32(a, 4), a3);
  const __m128i k51 = _mm_set1_epi32(51);
  const __m128i guard =
      _mm_and_si128(_mm_cmpgt_epi32(guard52, a), _mm_cmpgt_epi32(_mm_sub_epi32(a3, k51), guard52));
  const __m128i greatest = _mm_and_si128(_mm_cmpgt_epi32(_mm_sub_epi32(a19, k51), greatest52),
                                         _mm_cmpgt_epi32(greatest52, a5));
  const __m128i least =
      _mm_and_si128(_mm_cmpgt_epi32(_mm_sub_epi32(a7, k51), least52), _mm_cmpgt_epi32(least52, a3));
  return _mm_and_si128(guard, _mm_and_si128(greatest, least));
}

// The Limited forward start test at p + k: the guard W(p + k + 1) and the
// 14 widths of the left character after it, none above the time-out, and
// their 14 pair sums (16-bit, the last ending on the element after the
// character) pass the verdict. Answers it as a lane mask, and the low 16
// bits of each character sum.
struct LimitedLanes {
  __m128i passes, sum16;
};

LimitedLanes limited_forward_lanes(const uint16_t* w, int32_t timeout) {
  __m128i widest = _mm_set1_epi16(INT16_MIN), least = _mm_set1_epi16(INT16_MAX),
          greatest = _mm_set1_epi16(INT16_MIN);
  // A flipped width plus the next width is the flipped pair sum.
#pragma GCC unroll 14
  for (int32_t j = 2; j < 16; ++j) {
    const __m128i x = flip(eight_widths(w + j));
    const __m128i pair = _mm_add_epi16(x, eight_widths(w + j + 1));
    widest = _mm_max_epi16(widest, x);
    least = _mm_min_epi16(least, pair);
    greatest = _mm_max_epi16(greatest, pair);
  }
  const WideLanes sums = sums_of_14(w + 2);
  const WideLanes g = times_52(eight_widths(w + 1));
  const WideLanes pmin = times_52(flip(least)), pmax = times_52(flip(greatest));
  __m128i passes = _mm_packs_epi32(limited_verdict(sums.low, g.low, pmin.low, pmax.low),
                                   limited_verdict(sums.high, g.high, pmin.high, pmax.high));
  // No width above the time-out (a time-out of 65535 or more lets every width
  // pass, a negative one none).
  const int32_t limit = std::min(timeout, 0xFFFF) ^ 0x8000;
  passes = _mm_andnot_si128(_mm_cmpgt_epi16(widest, _mm_set1_epi16(static_cast<int16_t>(limit))),
                            passes);
  if (timeout < 0) passes = _mm_setzero_si128();
  const auto low_16 = [](__m128i v) { return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16); };
  return {passes, _mm_packs_epi32(low_16(sums.low), low_16(sums.high))};
}

// The reversed Limited start test at p, its left guard at p + 2, is the
// forward test with the guard there (that at p + 1), and asks as well that
// twice the outer guard g = W(p + 1) fit the module m of the forward
// character, a16 / 26 (a16 the low 16 bits of its sum, divided by the
// reciprocal 40330 / 2^20, exact for every 16-bit value): 2 g >= m and
// 3 m >= 2 g, taken as g >= (m + 1) / 2 and g <= 3 m / 2 (integer halves)
// to stay within 16 bits.
__m128i reversed_guard_fits(__m128i g, __m128i a16) {
  const __m128i m =
      _mm_srli_epi16(_mm_mulhi_epu16(a16, _mm_set1_epi16(static_cast<int16_t>(40330))), 4);
  const __m128i least = _mm_srli_epi16(_mm_add_epi16(m, _mm_set1_epi16(1)), 1);
  const __m128i most = _mm_srli_epi16(_mm_add_epi16(m, _mm_add_epi16(m, m)), 1);
  // Unsigned: g >= least and g <= most when both saturated differences are 0.
  return lanes_equal(_mm_or_si128(_mm_subs_epu16(least, g), _mm_subs_epu16(g, most)), 0);
}

// The start test's answers at p .. p + 6 in memo.answers[0 .. 6] (the
// eighth is no answer), and finder_first there, from finder_lanes at
// p + 2 + k (`first`); and finder_lanes at p + 9 + k, for the test at
// p + 7. w and t from p on, the loads reach w[23] and t[17].
void start_answers(const uint16_t* w, const uint8_t* t, int32_t timeout, const FinderLanes& first,
                   RssStartAnswers& memo) {
  const FinderLanes f = finder_lanes(w, 10);
  const FinderStartLanes finders = finder_start_lanes(t, first, f);
  const auto from_9 = [](__m128i from_2, __m128i from_10) {
    return _mm_or_si128(_mm_srli_si128(from_2, 14), _mm_slli_si128(from_10, 2));
  };
  _mm_storeu_si128(reinterpret_cast<__m128i*>(memo.finders_after[0]), from_9(first.first, f.first));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(memo.finders_after[1]),
                   from_9(first.second, f.second));
  const __m128i finder = finders.bits;
  const LimitedLanes limited = limited_forward_lanes(w, timeout);
  const __m128i next_finder = _mm_srli_si128(finder, 2);
  const __m128i next_limited = _mm_srli_si128(limited.passes, 2);
  // A light margin followed by a bar whose own finder tests answer: the
  // row begins with an extra bar.
  const __m128i after_bar = _mm_andnot_si128(
      _mm_or_si128(lanes_equal(types_from(t, 0), ELEM_DARK), lanes_equal(next_finder, 0)),
      lanes_equal(types_from(t, 1), ELEM_DARK));
  const __m128i reversed =
      _mm_and_si128(next_limited, reversed_guard_fits(eight_widths(w + 1), limited.sum16));
  __m128i r = _mm_or_si128(finder, _mm_and_si128(after_bar, _mm_set1_epi16(kStartAfterBar)));
  r = _mm_or_si128(r, _mm_and_si128(limited.passes, _mm_set1_epi16(kStartLimitedForward)));
  r = _mm_or_si128(r, _mm_and_si128(reversed, _mm_set1_epi16(kStartLimitedReversed)));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(memo.answers), _mm_packus_epi16(r, r));
  const __m128i finder_first = _mm_and_si128(finders.first, _mm_set1_epi16(1));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(memo.finder_first),
                   _mm_packus_epi16(finder_first, finder_first));
}

// The answer at p is a function of the entries p .. p + 17 (and of the
// time-out), so the answers of one test over p .. p + kAnswerSpan - 1.
constexpr int32_t kAnswerSpan = kRssStartAnswers - 1 + 18;

// Forms the answers from p and keeps them in the memo; answers the one at
// p. Out of line: six tests in seven take a kept answer and need none of
// its registers; every step inline, so that the lanes stay in registers.
[[gnu::noinline, gnu::flatten]] int32_t answers_from(SweepInput in, int32_t p, int32_t timeout) {
  RssStartAnswers& memo = in.memos.rss.starts;
  const uint16_t* w = ring_widths(in.ring, p);
  // A test right after the kept answers takes the finder lanes it needs
  // from the test before it.
  const bool follows =
      ring_gap(p, memo.first) == kRssStartAnswers && memo.stamp.holds(in.ring, memo.first);
  const auto kept = [&memo](int i) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(memo.finders_after[i]));
  };
  const FinderLanes first = follows ? FinderLanes{kept(0), kept(1)} : finder_lanes(w, 2);
  start_answers(w, ring_types(in.ring, p), timeout, first, memo);
  memo.first = ring_pos(p);
  memo.timeout = timeout;
  memo.stamp.set(in.ring, p, kAnswerSpan);
  return memo.answers[0];
}

}  // namespace

// The answers are kept in the sweep's memo for the tests at p + 1 .. p + 6,
// which the finder nearly always runs next, while the entries they are a
// function of stay as they were (see EntryStamp) and the time-out is the
// same.
int32_t rss_test_start(SweepInput in, int32_t p, int32_t) {
  const int32_t timeout = general().timeout;
  const RssStartAnswers& memo = in.memos.rss.starts;
  const int32_t k = ring_gap(p, memo.first);
  if (k < kRssStartAnswers && memo.timeout == timeout && memo.stamp.holds(in.ring, memo.first))
    return memo.answers[k];
  return answers_from(in, p, timeout);
}

namespace {

// An omnidirectional or Expanded read that ends on a bar (the last bar of
// the symbol as swept) ends on the light element after it, the quiet zone
// there, when the limit leaves room: in either sweep direction the read
// then holds the quiet zones on both sides of the symbol (see rss_read for
// the leading one).
int32_t with_trailing_quiet_zone(const ElementRing& ring, int32_t r, int32_t e) {
  return T(ring, r) == ELEM_DARK && dist(e, r) >= 1 ? ring_pos(r + 1) : r;
}

// finder_first at s, which the start test there formed beside its answer:
// taken from the memo while its entries stay as they were.
bool finder_first_at(SweepInput in, int32_t s) {
  const RssStartAnswers& memo = in.memos.rss.starts;
  const int32_t k = ring_gap(s, memo.first);
  if (k < kRssStartAnswers && memo.stamp.holds(in.ring, memo.first))
    return memo.finder_first[k] != 0;
  return finder_first(ring_widths(in.ring, s), ring_types(in.ring, s));
}

// The Expanded read that the start bits t ask for; true, with its end in
// *end, when it reads.
bool read_expanded(SweepInput in, CodewordList& codes, int32_t s, int32_t e, int32_t t,
                   int32_t struc, int32_t* direction, int32_t* end) {
  codes.clear();
  const int32_t r = rss_read_expanded(in.ring, codes, s, e, t, struc);
  if (r == s) return false;
  const bool reversed = (t & (kStartExpandedReversed | kStartExpandedFinderFirst)) != 0;
  if (reversed) rss_reverse_codewords(codes);
  *direction = reversed ? 2 : 1;
  *end = with_trailing_quiet_zone(in.ring, r, e);
  return true;
}

int32_t read_at(SweepInput in, CodewordList& codes, int32_t s, int32_t e, int32_t* direction,
                int32_t struc) {
  const int32_t start = *direction;
  int32_t r = s;
  // Most Limited reads are known to fail and are not made.
  if ((start & kStartLimitedForward) && !rss_limited_known_to_fail(in, s, 1)) {
    r = rss_read_limited(in, codes, s, e, 1, struc, direction);
    if (r != s) return r;
  }
  if ((start & kStartLimitedReversed) && !rss_limited_known_to_fail(in, s, 2)) {
    r = rss_read_limited(in, codes, s, e, 2, struc, direction);
    if (r != s) return r;
  }
  if (start & (kStartOmniForward | kStartOmniReversed)) {
    r = rss_read_omni(in.ring, codes, s, e, struc);
    if (r != s) {
      const bool reversed = (start & kStartOmniReversed) != 0;
      if (reversed) rss_reverse_codewords(codes);
      *direction = reversed ? 2 : 1;
      return with_trailing_quiet_zone(in.ring, r, e);
    }
  }
  const int32_t expanded =
      start & (kStartExpandedForward | kStartExpandedReversed | kStartExpandedFinderFirst);
  if (expanded != 0 && read_expanded(in, codes, s, e, expanded, struc, direction, &r)) return r;
  // A row whose reads all failed may still begin with a finder: its
  // reversed sweep reads as an Expanded row starting with that finder.
  if (!(start & kStartExpandedFinderFirst) && finder_first_at(in, s) &&
      read_expanded(in, codes, s, e, kStartExpandedFinderFirst, struc, direction, &r))
    return r;
  codes.clear();
  return s;
}

}  // namespace

namespace {

// rss_read for a start that may begin after a bar (kStartAfterBar).
[[gnu::noinline]] int32_t read_or_after_bar(SweepInput in, CodewordList& codes, int32_t s,
                                            int32_t e, int32_t* direction, int32_t struc) {
  const int32_t start = *direction;
  const int32_t r = read_at(in, codes, s, e, direction, struc);
  if (r != s || dist(e, s + 1) < 1) return r;
  // The symbol begins with the bar after s: read from there, but the
  // symbol keeps s, its quiet zone, as its start.
  const int32_t bar = ring_pos(s + 1);
  *direction = finder_start_bits_at(in.ring, bar);
  const int32_t from_bar = read_at(in, codes, bar, e, direction, struc);
  if (from_bar == bar) {
    *direction = start;
    return s;
  }
  return from_bar;
}

}  // namespace

// Most starts have no bar to read after: their read is read_at alone.
int32_t rss_read(SweepInput in, CodewordList& codes, int32_t s, int32_t e, int32_t* direction,
                 int32_t struc) {
  if ((*direction & kStartAfterBar) == 0) return read_at(in, codes, s, e, direction, struc);
  return read_or_after_bar(in, codes, s, e, direction, struc);
}

int32_t rss_validate(Codewords codes) {
  const uint32_t n = codes.count;
  if (n < 5) return -99;
  if (is_pattern(codes[0])) return -188;
  for (uint32_t i = 1; i + 1 < n; ++i) {
    const bool left = is_pattern(codes[i - 1]), right = is_pattern(codes[i + 1]);
    if (is_pattern(codes[i])) {
      if (left) return -188;
    } else if (left == right) {
      return -188;
    }
  }
  const uint32_t first = codes[0], last = codes[n - 1];
  if (n == 5 && (codes[2] & kLimitedBit)) {
    if (first == kUndecoded || !is_guard(first, kLimitedLeftGuard)) return -189;
    if (last == kUndecoded || !is_guard(last, kLimitedRightGuard)) return -187;
    return 0;
  }
  if (first == kUndecoded || !is_guard(first, kGuard)) return -189;
  if (last == kUndecoded || !is_guard(last, kGuard)) return -187;
  return 0;
}

uint32_t rss_char_modules(CHARGAIN_T& cg, uint32_t c) {
  int32_t widths[14]{};
  int32_t n = 0;
  const bool parity = (c & kParityBit) != 0;
  cg.COUNT = cg.SELEM = 0;
  cg.PATT = 0;
  cg.CMODS = 0;
  cg.DKTOT = 0;
  if (c == kUndecoded) return 0;
  if (is_guard(c, kGuard) || is_guard(c, kLimitedLeftGuard)) {
    cg.COUNT = cg.SELEM = cg.CMODS = 1;
    cg.PATT = parity ? 0 : 1;
  } else if (is_guard(c, kLimitedRightGuard)) {
    cg.COUNT = cg.SELEM = cg.CMODS = 2;
    cg.PATT = parity ? 1 : 2;
  } else if (is_pattern(c) && (c & kLimitedBit)) {
    const uint32_t v = value_of(c);
    if (v >= static_cast<uint32_t>(kLimitedCheckValues)) return 0;
    for (int k = 0; k < kLimitedCheckElements; ++k) widths[k] = kLimitedCheck[v][k];
    n = kLimitedCheckElements;
    if (c & kReversedBit) reverse_ints(widths, n);
    cg.CMODS = 18;
  } else if (is_pattern(c)) {
    const uint32_t v = value_of(c);
    const bool expanded = (c & kExpandedBit) != 0;
    if (v >= static_cast<uint32_t>(expanded ? kExpandedFinders : kOmniFinders)) return 0;
    for (int k = 0; k < kFinderElements; ++k)
      widths[k] = expanded ? kExpandedFinder[v].widths[k] : kOmniFinder[v].widths[k];
    n = kFinderElements;
    if (c & kReversedBit) reverse_ints(widths, n);
    cg.CMODS = 15;
  } else {
    n = rss_value_to_widths(c, widths);
    if (n == 0) return 0;
    cg.CMODS = (c & kExpandedBit) ? 17 : (c & kLimitedBit) ? 26 : parity ? 15 : 16;
  }
  if (n > 0) {
    cg.COUNT = cg.SELEM = static_cast<uint16_t>(n);
    cg.PATT = rss_module_pattern(widths, n, parity);
  }
  int32_t zeros = 0;
  for (int32_t b = 0; b < cg.CMODS && b < 32; ++b) zeros += ((cg.PATT >> b) & 1u) == 0;
  cg.DKTOT = static_cast<float>(zeros);
  return cg.PATT;
}

namespace {

// A read whose first codeword is a guard begins with the guard's dark
// bar: a positive symbol.  Any other dark lead is a negative one.
DarkLead rss_dark_lead(Codewords codes) {
  const uint32_t first = codes.count > 0 ? codes[0] : 0;
  const bool guard = first != rss::kUndecoded && (first & rss::kGuard) == rss::kGuard;
  return guard ? DarkLead::kPositive : DarkLead::kNegative;
}

// Finder patterns frame GS1 DataBar; a row or half reports itself with "|".
constexpr FinderRules kRssFinderRules{rss_dark_lead, nullptr, true, rss_partial_text};

constexpr AveragingRules kRssAveragingRules{nullptr, rss_join_rows, rss_partial_row};

}  // namespace

const SYMBDESC_T& rss_descriptor() {
  static const SYMBDESC_T descriptor =
      make_descriptor(RSS, {GRADEX_DECODER_OPS(rss),
                            .FINDER = &kRssFinderRules,
                            .AVERAGING = &kRssAveragingRules,
                            .GRADING = &kRssGradingRules});
  return descriptor;
}

// --- Check characters -------------------------------------------------------------

int32_t rss_char_weighted_sum(uint32_t c, const int32_t* weights, int32_t weight_count) {
  if (c == kUndecoded) return -1;
  int32_t widths[14]{};
  const int32_t n = rss_value_to_widths(c & ~kReversedBit, widths);
  // A character of another kind than the weights are for (a corrupt list)
  // has more elements than weights, and no weighted sum.
  if (n == 0 || n > weight_count) return -1;
  // A corrupt codeword can decode to widths no character has; it has no
  // weighted sum (and would overflow one).
  constexpr int32_t kWidestElement = 17;
  int32_t sum = 0;
  for (int32_t k = 0; k < n; ++k) {
    if (widths[k] < 1 || widths[k] > kWidestElement) return -1;
    sum += weights[k] * widths[k];
  }
  return sum;
}

namespace {

enum class Kind { kNone, kOmni, kLimited, kExpanded };

Kind list_kind(Codewords cw) {
  if (cw.count < 3) return Kind::kNone;
  const uint32_t c3 = cw[2];
  if ((c3 & kPatternBit) == 0) return Kind::kNone;
  if (c3 & kExpandedBit) return Kind::kExpanded;
  if (c3 & kLimitedBit) return Kind::kLimited;
  return Kind::kOmni;
}

int32_t finder_number(uint32_t c) {
  return c == kUndecoded ? -1 : static_cast<int32_t>(value_of(c));
}

// ISO/IEC 24724:2011, GS1 DataBar Omnidirectional check character: the
// weighted sum of the four data characters' widths modulo 79.
int32_t omni_calc(Codewords cw) {
  if (cw.count != 8) return CDNOCHK;
  const int32_t sum = rss_char_weighted_sum(cw[1], kOmniWeights[0]) +
                      rss_char_weighted_sum(cw[3], kOmniWeights[1]) +
                      rss_char_weighted_sum(cw[4], kOmniWeights[3]) +
                      rss_char_weighted_sum(cw[6], kOmniWeights[2]);
  return static_cast<int16_t>(sum % 79);
}

// The check value the two finders carry: 9 x left finder + right finder,
// without the combinations 8 and 72 (ISO/IEC 24724:2011, GS1 DataBar
// Omnidirectional check character).
int32_t omni_read(Codewords cw) {
  if (cw.count != 8) return CDNOCHK;
  int32_t c = static_cast<int16_t>(9 * finder_number(cw[2]) + finder_number(cw[5]));
  if (c == 8 || c == 72) return -1;
  if (c > 72) --c;
  if (c > 8) --c;
  return c;
}

// The weight row of the character beside an Expanded finder (ISO/IEC
// 24724:2011, GS1 DataBar Expanded check character weights: by the
// character's position in the symbol).
int32_t expanded_row(uint32_t finder, int32_t side) {
  const int32_t f = static_cast<int32_t>(value_of(finder));
  const int32_t o = (finder & kReversedBit) ? 1 : 0;
  const int32_t row = 4 * f + 2 * o + side - 1;
  return row >= 0 && row < kExpandedWeightRows ? row : -1;
}

int32_t expanded_weighted(uint32_t c, uint32_t finder, int32_t side) {
  const int32_t row = expanded_row(finder, side);
  if (row < 0) return -1;
  return rss_char_weighted_sum(c, kExpandedWeights[row]);
}

// ISO/IEC 24724:2011, GS1 DataBar Expanded check character: the weighted
// sum modulo 211, plus 211 x (data characters - 4).
int32_t expanded_calc(Codewords cw) {
  int32_t finders = 0;
  if (rss_check_sequence(cw, &finders) != 0) return CDNOCHK;
  if (!is_pattern(cw[2]) || cw.count < 4) return CDNOCHK;
  int32_t sum = expanded_weighted(cw[3], cw[2], 1);
  int32_t n = 2;
  for (uint32_t i = 6; i < cw.count; i += 3) {
    if (!is_pattern(cw[i - 1])) return CDNOCHK;
    sum += expanded_weighted(cw[i - 2], cw[i - 1], 0);
    ++n;
    if (i + 1 >= cw.count) break;
    sum += expanded_weighted(cw[i], cw[i - 1], 1);
    ++n;
  }
  return static_cast<int16_t>(sum % 211 + 211 * (n - 4));
}

}  // namespace

int32_t rss_parity_calc(Codewords cw, const CODESTR&) {
  switch (list_kind(cw)) {
    case Kind::kOmni:
      return omni_calc(cw);
    case Kind::kLimited:
      // ISO/IEC 24724:2011, GS1 DataBar Limited check character: the
      // weighted sum of both data characters' widths modulo 89.
      if (cw.count < 4) return CDNOCHK;
      return static_cast<int16_t>((rss_char_weighted_sum(cw[1], kLimitedLeftWeights) +
                                   rss_char_weighted_sum(cw[3], kLimitedRightWeights)) %
                                  89);
    case Kind::kExpanded:
      return expanded_calc(cw);
    case Kind::kNone:
      break;
  }
  return CDNOCHK;
}

int32_t rss_parity_read(Codewords cw, const CODESTR&) {
  switch (list_kind(cw)) {
    case Kind::kOmni:
      return omni_read(cw);
    case Kind::kLimited:
      return static_cast<int16_t>(cw[2] & 0xFFFF);
    case Kind::kExpanded:
      return static_cast<int16_t>(cw[1] & 0xFFFF);
    case Kind::kNone:
      break;
  }
  return CDNOCHK;
}

}  // namespace gradex
