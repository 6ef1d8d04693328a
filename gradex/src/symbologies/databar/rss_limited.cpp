// GS1 DataBar Limited: one block of 42 elements (left character, check
// character, right character, 14 elements each) between a 1-module guard
// on the left and two guard elements on the right.
#include <algorithm>
#include <array>

#include "base/element_ring.h"
#include "base/settings.h"
#include "symbologies/char_margins.h"
#include "symbologies/databar/rss.h"
#include "symbologies/databar/rss_lanes.h"
#include "symbologies/databar/rss_tables.h"

namespace gradex {

using namespace rss;

namespace {

// ISO/IEC 24724:2011, GS1 DataBar Limited symbol structure: two data
// characters of 14 elements over 26 modules around a check character of 14
// elements over 18 modules.
constexpr int32_t kBlock = 42;
constexpr int32_t kCharElements = 14;
constexpr int32_t kCharModules = 26;
constexpr int32_t kCheckModules = 18;
// Sums of 14 16-bit widths stay below this.
constexpr int64_t kSumBound = int64_t{1} << 20;

int32_t dist(int32_t y, int32_t x) { return ring_gap(ring_pos(y), ring_pos(x)); }

int64_t round_div(int64_t a, int64_t b) { return (a + b / 2) / b; }

}  // namespace

// The three character sums are summed as integers: far below 2^53, so
// they are the sums a double accumulation would give.
//
// Most windows are rejected on integers first. With the exact value
// v = c (52 r - 26 l) / (l r), each of the four rounded double operations
// errs by at most 2^-53 of its result, so the double value differs from v by
// less than 4 * 2^-53 * c (52 / l + 26 / r). Multiplied by 2 l r that is
// c (52 r + 26 l) / 2^50, below 1 since each sum of 14 16-bit widths is
// below 2^20. So when 2 c (52 r - 26 l) < 33 l r (v < 16.5) the double
// value is not above 16.5, and when it is > 39 l r (v > 19.5) it is not
// below 19.5: the double test fails in both cases, and only the windows
// left are tested in doubles.
namespace {

// True when the integer test above shows the double test fails; false
// when it cannot tell (sums out of its range, or inside the bounds).
inline bool window_fails_on_integers(int64_t left, int64_t check, int64_t right) {
  if (left <= 0 || right <= 0 || check < 0 || left >= kSumBound || right >= kSumBound ||
      check >= kSumBound)
    return false;
  const int64_t twice_n = 2 * check * (2 * kCharModules * right - kCharModules * left);
  const int64_t d = left * right;
  return (twice_n < 33 * d) | (twice_n > 39 * d);
}

}  // namespace

bool rss_limited_window_ok(int64_t left, int64_t check, int64_t right) {
  return !window_fails_on_integers(left, check, right) &&
         rss_limited_window_in_doubles(left, check, right);
}

bool rss_limited_window_in_doubles(int64_t left, int64_t check, int64_t right) {
  const double l = static_cast<double>(left), c = static_cast<double>(check),
               r = static_cast<double>(right);
  if (l == 0 || r == 0) return false;
  const double v = (2.0 * kCharModules / l - kCharModules / r) * c;
  return v > 16.5 && v < 19.5;
}

// The window test in lanes is the test in doubles (rss_limited_window_ok
// answers as it does, see above): its operations in its order on two lanes
// at a time, so that each lane rounds as the test does. A zero left or
// right sum, which the test refuses, makes v infinite or no number, which
// fails the bounds.
uint32_t rss::limited_windows_failing(const WideLanes& left, const WideLanes& check,
                                      const WideLanes& right) {
  uint32_t failing = 0;
  const auto two_lanes = [&failing](__m128i l, __m128i c, __m128i r, int32_t first) {
    const __m128d v =
        _mm_mul_pd(_mm_sub_pd(_mm_div_pd(_mm_set1_pd(2.0 * kCharModules), _mm_cvtepi32_pd(l)),
                              _mm_div_pd(_mm_set1_pd(kCharModules), _mm_cvtepi32_pd(r))),
                   _mm_cvtepi32_pd(c));
    const __m128d ok =
        _mm_and_pd(_mm_cmpgt_pd(v, _mm_set1_pd(16.5)), _mm_cmplt_pd(v, _mm_set1_pd(19.5)));
    failing |= static_cast<uint32_t>(~_mm_movemask_pd(ok) & 3) << first;
  };
  const auto upper = [](__m128i v) { return _mm_shuffle_epi32(v, 0x0E); };
  two_lanes(left.low, check.low, right.low, 0);
  two_lanes(upper(left.low), upper(check.low), upper(right.low), 2);
  two_lanes(left.high, check.high, right.high, 4);
  two_lanes(upper(left.high), upper(check.high), upper(right.high), 6);
  return failing;
}

namespace {

// The block's widths in sweep order, read from the ring as they are
// needed: most blocks fail the frame checks on five of them.
struct BlockView {
  const ElementRing& ring;
  int32_t x;
  int32_t direction;
  int32_t operator[](int32_t i) const {
    return element_width(ring, direction == 1 ? x + i : x + kBlock - 1 - i);
  }
  // The 14 widths of the character from i on.
  void character(int32_t i, int32_t* out) const {
    for (int32_t k = 0; k < kCharElements; ++k) out[k] = (*this)[i + k];
  }
};

// The check character is decoded first on its own module (its last pair
// within 1.5 .. 2.5 modules, the pair before it at least 2.5: this reader's
// own frame tests), then each data character on its own module from the
// widths it shares with the check character.
void decode_block(uint32_t* slot, const BlockView& w, int64_t l, int64_t c, int64_t r) {
  slot[0] = slot[1] = slot[2] = kUndecoded;
  const int64_t mc = 1000 * c / kCheckModules;
  if (mc <= 0) return;
  const int64_t last_pair = 1000 * (static_cast<int64_t>(w[26]) + w[27]);
  if (!(3 * mc / 2 <= last_pair && last_pair <= 5 * mc / 2)) return;
  if (1000 * (static_cast<int64_t>(w[24]) + w[25]) < 5 * mc / 2) return;
  int32_t widths[kCharElements], n[kCharElements];
  w.character(14, widths);
  if (!rss_resolve_modules(widths, mc, -1, n)) return;
  const int32_t check = rss_limited_check_value(n);
  if (check < 0) return;
  slot[1] = static_cast<uint32_t>(check);
  const int32_t check_first = n[0];

  const int64_t left_module = 1000 * l / kCharModules;
  const int32_t b_left =
      check_first - static_cast<int32_t>(round_div(1000 * (static_cast<int64_t>(w[13]) + w[14]), mc));
  w.character(0, widths);
  if (!rss_resolve_modules(widths, left_module, b_left, n)) return;
  const int32_t left = rss_limited_char_value(n);
  if (left < 0) return;
  slot[0] = static_cast<uint32_t>(left);

  const int64_t right_module = 1000 * r / kCharModules;
  const int32_t b_right =
      static_cast<int32_t>(round_div(1000 * (static_cast<int64_t>(w[27]) + w[28]), mc)) - 1;
  w.character(28, widths);
  if (!rss_resolve_modules(widths, right_module, b_right, n)) return;
  const int32_t right = rss_limited_char_value(n);
  if (right >= 0) slot[2] = static_cast<uint32_t>(right);
}

// The three character sums of the block at x, in ring order: W(x .. x +
// 13), W(x + 14 .. x + 27) and W(x + 28 .. x + 41), read in place (the
// loads reach W(x + 43), within a ring window).
using BlockSums = std::array<int64_t, 3>;
static_assert(kBlock + 2 <= kRingWindow);

BlockSums block_sums(const ElementRing& ring, int32_t x) {
  const uint16_t* w = ring_widths(ring, x);
  return {sum_of_14(w), sum_of_14(w + kCharElements), sum_of_14(w + 2 * kCharElements)};
}

// The block at x whose window passed: the window test takes the character
// sums in ring order, the decode the widths and sums in sweep order.
int32_t read_block(const ElementRing& ring, uint32_t* slot, int32_t x, int32_t direction,
                   const BlockSums& sums) {
  const BlockView w{ring, x, direction};
  if (direction == 1)
    decode_block(slot, w, sums[0], sums[1], sums[2]);
  else
    decode_block(slot, w, sums[2], sums[1], sums[0]);
  if (slot[0] == kUndecoded && slot[1] == kUndecoded && slot[2] == kUndecoded) return x;
  if (slot[0] != kUndecoded) slot[0] |= kLimitedBit;
  if (slot[2] != kUndecoded) slot[2] |= kLimitedBit;
  if (slot[1] != kUndecoded) slot[1] |= kLimitedBit | kPatternBit;
  return x + kBlock;
}

}  // namespace

bool rss_resolve_modules(const int32_t* w, int64_t module, int32_t b, int32_t* n) {
  if (module <= 0) return false;
  int64_t p[kCharElements - 1];
  for (int32_t i = 0; i < kCharElements - 1; ++i)
    p[i] = round_div(1000 * (static_cast<int64_t>(w[i]) + w[i + 1]), module);
  int64_t v[kCharElements];
  if (b <= 0) {
    v[13] = -b;
    for (int32_t i = 12; i >= 0; --i) v[i] = p[i] - v[i + 1];
  } else {
    v[0] = b;
    for (int32_t i = 1; i < kCharElements; ++i) v[i] = p[i - 1] - v[i - 1];
  }
  for (int32_t i = 0; i < kCharElements; ++i) {
    if (v[i] <= 0 || v[i] > 64) return false;
    n[i] = static_cast<int32_t>(v[i]);
  }
  return true;
}

// ISO/IEC 24724:2011, GS1 DataBar Limited data characters: the odd
// elements' sum (7 .. 19, odd) names the group, and the value is G + T x
// (odd set value) + (even set value).
int32_t rss_limited_char_value(const int32_t* n) {
  int32_t odd[7], even[7], so = 0, se = 0;
  bool even_narrow = false;
  for (int32_t k = 0; k < 7; ++k) {
    odd[k] = n[2 * k];
    even[k] = n[2 * k + 1];
    so += odd[k];
    se += even[k];
    even_narrow |= even[k] == 1;
  }
  if (so % 2 == 0 || so < 7 || so > 19) return -1;
  const Group* row = nullptr;
  for (const Group& g : kLimitedGroups)
    if (g.mod1 == so) row = &g;
  if (row == nullptr) return -1;
  int32_t value = row->t * rss_value(odd, 7, row->wide1, 1) + row->g;
  if (se != row->mod2 || !even_narrow) return -1;
  value += rss_value(even, 7, row->wide2, 0);
  // Widths beyond the group's widest give values outside the group.
  if (value < row->g || value >= kLimitedValues) return -1;
  return value;
}

// ISO/IEC 24724:2011, GS1 DataBar Limited check character: 8 modules in
// each of the first 12 elements' odd and even sets, no element wider than 3
// modules, and its pattern one of the 89 of the table.
int32_t rss_limited_check_value(const int32_t* n) {
  int32_t so = 0, se = 0;
  for (int32_t k = 0; k < 6; ++k) {
    if (n[2 * k] > 3 || n[2 * k + 1] > 3) return -1;
    so += n[2 * k];
    se += n[2 * k + 1];
  }
  if (so != 8 || se != 8) return -1;
  const int32_t k = check_pattern_index(n);
  if (k < 0 || k >= kCheckIndexSize) return -1;
  return kLimitedCheckIndex[k];
}

// The Limited start verdict on the left guard width g, the sum a of the
// 14 widths of the left character after it and the least and greatest of
// their 14 adjacent pair sums (the last pair ends on the element after the
// character): the pairs and the guard must fit the character's 26 modules.
// The bounds floor(k * a / 52) are compared without division:
// floor(k * a / 52) < x <=> k * a < 52 * x and
// x < floor(k * a / 52) <=> 52 * (x + 1) <= k * a for integers x and k * a >= 0.
int32_t rss_limited_start_verdict(int64_t g, int64_t a, int64_t pmin, int64_t pmax) {
  return rss_limited_pairs_fit(a, pmin, pmax) && rss_limited_guard_fits(g, a) ? 0 : -2;
}

namespace {

// rss_read_limited once the block at x passed its window test: out of
// line, so that the common rejection stays short.
[[gnu::noinline]] int32_t read_decoded(const ElementRing& ring, CodewordList& list, int32_t s,
                                      int32_t e, int32_t direction, int32_t struc,
                                      int32_t* read_direction, uint8_t t, int32_t x,
                                      const BlockSums& sums) {
  uint32_t w[5] = {kLimitedLeftGuard | (t != ELEM_LIGHT ? kParityBit : 0), 0, 0, 0, 0};
  int32_t r = read_block(ring, &w[1], x, direction, sums);
  if (r == x) return s;
  w[4] = kLimitedRightGuard | (t == ELEM_LIGHT ? kParityBit : 0);
  if (direction == 1) {
    if (dist(e, r) < 2)
      w[4] = kUndecoded;
    else
      r = r + 1;
  }
  list.clear();
  for (uint32_t c : w) list.push(c);
  if (!rss_check_struc(view(list), struc)) return s;
  *read_direction = direction;
  // Never answer beyond the limit element.
  const int32_t end = dist(r + 1, s) > dist(e, s) ? e : r + 1;
  return ring_pos(end);
}

}  // namespace

namespace {

// The window verdicts of one read cover the entries from its first block
// over kWindowSpan.
constexpr int32_t kWindowSpan = kRssWindowBlocks - 1 + kBlock;

// The window test of the blocks at x .. x + 7, kept in the memo; answers
// the verdicts from x on (bit 0: the block at x fails).
uint32_t windows_failing_from(SweepInput in, int32_t x) {
  RssFailingWindows& memo = in.memos.rss.windows;
  const uint16_t* w = ring_widths(in.ring, x);
  memo.failing = limited_windows_failing(sums_of_14(w), sums_of_14(w + kCharElements),
                                         sums_of_14(w + 2 * kCharElements));
  memo.first = ring_pos(x);
  memo.stamp.set(in.ring, x, kWindowSpan);
  return memo.failing;
}

// rss_read_limited past a window that does not fail.
[[gnu::noinline]] int32_t read_block_at(SweepInput in, CodewordList& list, int32_t s, int32_t e,
                                        int32_t direction, int32_t struc, int32_t* read_direction) {
  const int32_t x = rss_limited_block(s, direction);
  if (dist(e, x) <= kBlock - 1) return s;
  // A light start that the settings refuse ends here, taken with the window
  // test on integers, which needs no branch of its own.
  const uint8_t t = element_type(in.ring, s + 1);
  const bool refused = (symbconf(RSS).FLAGS & kRssFlagNoLightStart) != 0 && t == ELEM_LIGHT;
  const BlockSums sums = block_sums(in.ring, x);
  if (refused | window_fails_on_integers(sums[0], sums[1], sums[2])) return s;
  if (!rss_limited_window_in_doubles(sums[0], sums[1], sums[2])) return s;
  return read_decoded(in.ring, list, s, e, direction, struc, read_direction, t, x, sums);
}

// rss_read_limited where the memo holds no verdict for the block.
[[gnu::noinline]] int32_t read_with_new_windows(SweepInput in, CodewordList& list, int32_t s,
                                                int32_t e, int32_t direction, int32_t struc,
                                                int32_t* read_direction) {
  if (windows_failing_from(in, rss_limited_block(s, direction)) & 1) return s;
  return read_block_at(in, list, s, e, direction, struc, read_direction);
}

}  // namespace

// Most candidates end on a window that fails, however far the limit. The
// finder reads nearly every other position in turn, so the window test of
// one read forms the verdicts of the next eight blocks in lanes, which the
// reads there take from the memo while the entries of their blocks stay as
// they were. A kept verdict that fails answers before any register is
// saved; the other reads go on out of line.
int32_t rss_read_limited(SweepInput in, CodewordList& list, int32_t s, int32_t e, int32_t direction,
                         int32_t struc, int32_t* read_direction) {
  const int32_t x = rss_limited_block(s, direction);
  const RssFailingWindows& memo = in.memos.rss.windows;
  if (!memo.holds(in.ring, x))
    return read_with_new_windows(in, list, s, e, direction, struc, read_direction);
  if (memo.fails(x)) return s;
  return read_block_at(in, list, s, e, direction, struc, read_direction);
}

namespace {

// The least rounding margin of the 13 pair sums of the character whose
// first element (symbol order) is block element `first`, on `module`
// (thousandths of a timer unit per module).
float limited_char_margin(const BlockView& w, int32_t first, int64_t module) {
  float least = kUnknownMargin;
  for (int32_t i = first; i < first + kCharElements - 1; ++i)
    least = std::min(least,
                     rounding_margin(1000 * (static_cast<int64_t>(w[i]) + w[i + 1]), module));
  return least;
}

int64_t block_sum(const BlockView& w, int32_t first) {
  int64_t sum = 0;
  for (int32_t i = first; i < first + kCharElements; ++i) sum += w[i];
  return sum;
}

}  // namespace

void rss_limited_margins(const ElementRing& ring, Codewords codes, int32_t s, int32_t direction,
                         CharMargins& margins) {
  // The list is in symbol order whichever way the block was swept.
  SweepMargins out(margins, codes, 1);
  const int32_t d = direction == 2 ? 2 : 1;
  // A read may have begun at the bar after s (kStartAfterBar): the block
  // lies where its window fits.
  int32_t x = d == 1 ? s + 2 : s + 3;
  const auto fits_at = [&ring, d](int32_t at) {
    const BlockView v{ring, at, d};
    return rss_limited_window_ok(block_sum(v, 0), block_sum(v, kCharElements),
                                 block_sum(v, 2 * kCharElements));
  };
  if (!fits_at(x) && fits_at(x + 1)) ++x;
  const BlockView w{ring, x, d};
  const int64_t modules[3] = {1000 * block_sum(w, 0) / kCharModules,
                              1000 * block_sum(w, kCharElements) / kCheckModules,
                              1000 * block_sum(w, 2 * kCharElements) / kCharModules};
  for (uint32_t k = 0; k < 3; ++k)
    out.set_entry(k + 1,
                  limited_char_margin(w, kCharElements * static_cast<int32_t>(k), modules[k]));
  out.finish();
}

}  // namespace gradex
