// GS1 DataBar Limited: the check-pattern index, module resolution, the
// block's window test and the read's end position.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <vector>

#include "base/element_ring.h"
#include "base/settings.h"
#include "rss_test_support.h"
#include "support/process_state.h"
#include "symbologies/databar/rss.h"
#include "symbologies/databar/rss_lanes.h"
#include "symbologies/databar/rss_tables.h"
#include "symbologies/decoder_memos.h"

namespace gradex {
namespace {

TEST(RssLimited, EveryCheckPatternIndexesBackToItsValue) {
  for (int k = 0; k < rss::kLimitedCheckValues; ++k)
    EXPECT_EQ(rss_limited_check_value(rss::kLimitedCheck[k].data()), k);
  int32_t n[14] = {2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1};  // odd sum 8, even sum 8, no pattern
  EXPECT_EQ(rss_limited_check_value(n), -1);
  int32_t wide[14] = {4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 1, 1};
  EXPECT_EQ(rss_limited_check_value(wide), -1);
}

TEST(RssLimited, ModuleResolutionFromEitherEnd) {
  const int32_t widths[14] = {100, 200, 100, 300, 100, 100, 200, 100, 100, 100, 400, 100, 100, 100};
  int32_t n[14];
  ASSERT_TRUE(rss_resolve_modules(widths, 100000, -1, n));
  for (int i = 0; i < 14; ++i) EXPECT_EQ(n[i], widths[i] / 100) << i;
  ASSERT_TRUE(rss_resolve_modules(widths, 100000, 1, n));
  for (int i = 0; i < 14; ++i) EXPECT_EQ(n[i], widths[i] / 100) << i;
  EXPECT_FALSE(rss_resolve_modules(widths, 100000, 5, n));  // a first element that cannot be
  EXPECT_FALSE(rss_resolve_modules(widths, 0, -1, n));
}

// The integer rejection before the window's double test answers as the
// double test alone, above all for sums whose value lies at or next to the
// bounds 16.5 and 19.5, and for the largest sums 14 widths can have.
TEST(RssLimited, WindowTestAnswersAsItsDoubleArithmetic) {
  std::mt19937_64 rng(7);
  const int64_t kLargest = 14 * 65535;
  std::uniform_int_distribution<int64_t> any(1, kLargest), small(1, 400);
  int64_t passed = 0;
  for (int i = 0; i < 20000; ++i) {
    const int64_t l = i % 2 ? any(rng) : small(rng), r = i % 2 ? any(rng) : small(rng);
    const int64_t slope = 52 * r - 26 * l;
    if (slope <= 0) continue;
    for (const int64_t twice_bound : {int64_t{33}, int64_t{39}}) {
      // c (52 r - 26 l) / (l r) = bound / 2 at c0; the cases around it.
      const int64_t c0 = twice_bound * l * r / (2 * slope);
      for (int64_t c = c0 - 2; c <= c0 + 2; ++c) {
        if (c < 0 || c > kLargest) continue;
        const bool expected = rss_limited_window_in_doubles(l, c, r);
        ASSERT_EQ(rss_limited_window_ok(l, c, r), expected) << l << " " << c << " " << r;
        passed += expected;
      }
    }
  }
  EXPECT_GT(passed, 0);
  for (const auto& [l, c, r] : {std::array<int64_t, 3>{0, 5, 5},
                                {5, 5, 0},
                                {26, 18, 26},
                                {kLargest, kLargest, kLargest},
                                {1, kLargest, kLargest}}) {
    EXPECT_EQ(rss_limited_window_ok(l, c, r), rss_limited_window_in_doubles(l, c, r));
  }
  EXPECT_TRUE(rss_limited_window_ok(26, 18, 26));
}

// The window test in lanes, which a read forms for eight blocks at once,
// answers as the test itself at every lane: for sums at and next to the
// bounds, zero sums and the largest sums 14 widths can have.
TEST(RssLimited, WindowTestInLanesAnswersAsTheTest) {
  std::mt19937_64 rng(8);
  const int32_t kLargest = 14 * 65535;
  std::uniform_int_distribution<int32_t> any(1, kLargest), small(1, 400);
  std::vector<std::array<int32_t, 3>> sums = {{0, 5, 5},
                                              {5, 5, 0},
                                              {0, 0, 0},
                                              {52, 33, 52},
                                              {52, 39, 52},
                                              {52, 34, 52},
                                              {26, 18, 26},
                                              {kLargest, kLargest, kLargest},
                                              {1, kLargest, kLargest},
                                              {kLargest, 0, 1}};
  for (int i = 0; i < 4000; ++i) {
    const int32_t l = i % 2 ? any(rng) : small(rng), r = i % 2 ? any(rng) : small(rng);
    const int64_t slope = 52 * int64_t{r} - 26 * int64_t{l};
    if (slope <= 0) continue;
    for (const int64_t twice_bound : {int64_t{33}, int64_t{39}}) {
      const int64_t c0 = twice_bound * l * r / (2 * slope);
      for (int64_t c = c0 - 2; c <= c0 + 2; ++c)
        if (c >= 0 && c <= kLargest) sums.push_back({l, static_cast<int32_t>(c), r});
    }
  }
  while (sums.size() % 8 != 0) sums.push_back({26, 18, 26});
  int32_t failing = 0;
  for (size_t b = 0; b < sums.size(); b += 8) {
    const auto lanes = [&](int j) {
      const auto at = [&](size_t k) { return sums[b + k][static_cast<size_t>(j)]; };
      return rss::WideLanes{_mm_setr_epi32(at(0), at(1), at(2), at(3)),
                            _mm_setr_epi32(at(4), at(5), at(6), at(7))};
    };
    const uint32_t bits = rss::limited_windows_failing(lanes(0), lanes(1), lanes(2));
    for (size_t k = 0; k < 8; ++k) {
      const auto& [l, c, r] = sums[b + k];
      ASSERT_EQ(((bits >> k) & 1) != 0, !rss_limited_window_ok(l, c, r))
          << l << " " << c << " " << r;
      failing += (bits >> k) & 1;
    }
  }
  EXPECT_GT(failing, 0);
  EXPECT_LT(failing, static_cast<int32_t>(sums.size()));
}

// The start tests and the Limited reads answer from the ring and the
// settings alone, whatever was asked before. Over a ring of narrow random
// widths (where Limited starts pass at many elements) with a Limited symbol
// from kSymbol on, every answer must be the one the same call gives on its
// own: in order, after a changed time-out and after entries inside the
// windows just read were rewritten.
class RssCarriedSums : public ::testing::Test {
 protected:
  static constexpr int32_t kElements = 600;
  static constexpr int32_t kSymbol = 400;  // its quiet zone; light

  void SetUp() override {
    std::vector<uint16_t> widths;
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> width(1, 4);
    while (widths.size() < kSymbol) widths.push_back(static_cast<uint16_t>(width(rng)));
    widths.push_back(40);
    const synth::Symbol symbol =
        rss_test::encode(synth::Symbology::kDataBarLimited, "1501234567890");
    for (double modules : synth::runs(symbol).widths)
      widths.push_back(static_cast<uint16_t>(3 * modules));
    widths.push_back(40);
    while (widths.size() < kElements) widths.push_back(static_cast<uint16_t>(width(rng)));
    push_element(ring_, 9000, 0, ELEM_SCAN_START);
    for (int32_t i = 1; i < kElements; ++i)
      push_element(ring_, widths[static_cast<size_t>(i)], i, i % 2 ? ELEM_DARK : ELEM_LIGHT);
  }
  SweepInput input() { return SweepInput{ring_, memos_}; }
  int32_t start(int32_t p) { return rss_test_start(input(), p, 0); }
  // The answers at p taken one after another, and each after a call
  // elsewhere, which leaves nothing to carry.
  int32_t start_on_its_own(int32_t p) {
    start(p + 200);
    return start(p);
  }
  struct Read {
    int32_t end = 0, direction = 0;
    std::vector<uint32_t> codes;
    bool operator==(const Read&) const = default;
  };
  Read read(int32_t s, int32_t direction) {
    uint32_t words[8] = {};
    CodewordList list{0, 8, words};
    Read r;
    r.end = rss_read_limited(input(), list, s, kElements - 1, direction, 0, &r.direction);
    r.codes.assign(list.items, list.items + list.count);
    return r;
  }
  Read read_on_its_own(int32_t s, int32_t direction) {
    read(s + 200, 1);
    return read(s, direction);
  }

  testing::SettingsScope settings_;  // the default configuration, restored after the test
  ElementRing ring_;
  DecoderMemos memos_;
};

// The start tests take a time-out of 3 (widths of 4 exceed it) before
// kTimeoutChange, the default one from there on.
constexpr int32_t kTimeoutChange = 300;

TEST_F(RssCarriedSums, StartTestsAnswerAsOnTheirOwn) {
  std::vector<int32_t> alone(kElements);
  for (int32_t p = 1; p < kElements - 20; ++p) {
    general().timeout = p < kTimeoutChange ? 3 : 8192;
    alone[p] = start_on_its_own(p);
  }
  general().timeout = 3;
  int32_t limited = 0;
  for (int32_t p = 1; p < kElements - 20; ++p) {
    if (p == kTimeoutChange) general().timeout = 8192;
    const int32_t in_order = start(p);
    ASSERT_EQ(in_order, alone[p]) << p;
    limited += (in_order & (rss::kStartLimitedForward | rss::kStartLimitedReversed)) != 0;
  }
  EXPECT_GT(limited, 20);
}

TEST_F(RssCarriedSums, StartTestsAndReadsSeeARewrittenWindow) {
  for (int32_t p = 100; p < 110; ++p) start(p);
  for (int32_t s = 100; s < 110; ++s) read(s, 1);
  // The widths inside the carried windows change, the write position stays.
  static RingSpan span;
  save_ring_span(ring_, span, 112, 40);
  for (int32_t i = 0; i < span.count; ++i) span.width[i] = static_cast<uint16_t>(5 - span.width[i]);
  restore_ring_span(ring_, span);
  std::vector<int32_t> starts;
  for (int32_t p = 110; p < 130; ++p) starts.push_back(start(p));
  for (int32_t p = 110; p < 130; ++p) ASSERT_EQ(starts[p - 110], start_on_its_own(p)) << p;

  // The same for the reads, carried up to the rewrite.
  for (int32_t s = 100; s < 110; ++s) read(s, 1);
  restore_ring_span(ring_, span);
  std::vector<Read> reads;
  for (int32_t s = 110; s < 130; ++s) reads.push_back(read(s, 1));
  for (int32_t s = 110; s < 130; ++s) ASSERT_EQ(reads[s - 110], read_on_its_own(s, 1)) << s;
}

// A test right after the answers kept by the one before takes finder lanes
// from it, unless entries under them were rewritten: here into finder-like
// pairs of wide and narrow widths, which the lanes kept knew nothing of,
// just after the answers kept (rows that begin with a finder).
TEST_F(RssCarriedSums, StartTestsAfterARewriteFormTheirFinderLanesAfresh) {
  for (int32_t p = 100; p < 107; ++p) start(p);
  static RingSpan span;
  save_ring_span(ring_, span, 105, 12);
  for (int32_t i = 0; i < span.count; ++i) span.width[i] = i % 4 < 2 ? 8 : 1;
  restore_ring_span(ring_, span);
  std::vector<int32_t> starts;
  for (int32_t p = 107; p < 121; ++p) starts.push_back(start(p));
  int32_t finders = 0;
  for (int32_t p = 107; p < 121; ++p) {
    ASSERT_EQ(starts[p - 107], start_on_its_own(p)) << p;
    finders += (starts[p - 107] & 0x4F) != 0;
  }
  EXPECT_GT(finders, 0);
}

TEST_F(RssCarriedSums, LimitedReadsAnswerAsOnTheirOwn) {
  std::vector<Read> alone;
  for (int32_t s = 1; s < kElements - 50; ++s)
    for (int32_t direction : {1, 2}) alone.push_back(read_on_its_own(s, direction));
  size_t k = 0;
  for (int32_t s = 1; s < kElements - 50; ++s) {
    for (int32_t direction : {1, 2}) {
      const Read in_order = read(s, direction);
      ASSERT_EQ(in_order, alone[k++]) << s << " " << direction;
      EXPECT_EQ(in_order.end != s, s == kSymbol && direction == 1) << s << " " << direction;
    }
  }
}

// The Limited start bits at p against the rule they stand for, taken for
// each test on its own: the guard, the 14 widths of the character after
// it (none above the time-out) and their 14 pair sums (16-bit, the last
// one ending on the element after the character) pass the verdict; the
// reversed test also asks that twice the outer guard fit the module of the
// forward character. Widths span the whole 16-bit range, so that sums wrap
// and widths above 32767 are compared as unsigned.
int32_t limited_start_rule(const ElementRing& ring, int32_t p, int32_t timeout) {
  const auto W = [&](int32_t x) { return int64_t{element_width(ring, x)}; };
  const auto fits = [&](int32_t guard) {
    int64_t a = 0, pmin = 0xFFFF, pmax = 0;
    for (int32_t k = 1; k <= 14; ++k) {
      if (W(guard + k) > timeout) return false;
      a += W(guard + k);
      const int64_t pair = static_cast<uint16_t>(W(guard + k) + W(guard + k + 1));
      pmin = std::min(pmin, pair);
      pmax = std::max(pmax, pair);
    }
    return rss_limited_start_verdict(W(guard), a, pmin, pmax) == 0;
  };
  int64_t a_forward = 0;
  for (int32_t k = 2; k <= 15; ++k) a_forward += W(p + k);
  const int64_t m = static_cast<uint16_t>(a_forward) / 26, g = W(p + 1);
  int32_t r = fits(p + 1) ? rss::kStartLimitedForward : 0;
  if (fits(p + 2) && 2 * g >= m && 3 * m >= 2 * g) r |= rss::kStartLimitedReversed;
  return r;
}

TEST(RssLimitedStart, AnswersAsItsRuleOverAnyWidths) {
  struct Case {
    int lo, hi;  // width range
    int32_t timeout;
  };
  const Case cases[] = {{1, 4, 3},        {1, 4, 8192},          {1, 40, 30},
                        {0, 65535, 8192}, {30000, 65535, 65535}, {0, 65535, 70000},
                        {1, 9, 0}};
  testing::use_default_settings();
  int32_t passed = 0;
  for (const Case& c : cases) {
    const auto ring = std::make_unique<ElementRing>();
    DecoderMemos memos;
    std::mt19937 rng(static_cast<uint32_t>(c.hi + c.timeout));
    std::uniform_int_distribution<int> width(c.lo, c.hi);
    // Runs of narrow widths now and then, where Limited starts pass.
    for (int32_t i = 0; i < 3000; ++i) {
      const int w = (i / 200) % 2 ? width(rng) : 1 + width(rng) % 4;
      push_element(*ring, static_cast<uint16_t>(w), i, i % 2 ? ELEM_DARK : ELEM_LIGHT);
    }
    general().timeout = c.timeout;
    for (int32_t p = 0; p < 2980; ++p) {
      const int32_t bits = rss_test_start(SweepInput{*ring, memos}, p, 0) &
                           (rss::kStartLimitedForward | rss::kStartLimitedReversed);
      ASSERT_EQ(bits, limited_start_rule(*ring, p, c.timeout))
          << c.hi << " " << c.timeout << " " << p;
      passed += bits != 0;
    }
  }
  EXPECT_GT(passed, 100);
  testing::use_default_settings();
}

// The whole start answer at p against the rules it stands for: the finder
// start bits by the finder test of the reads (rss_detect_finder), the row
// that begins after a bar, and the Limited rule above. The start test forms
// the answers of several positions in the lanes of registers; the rules
// take each position on its own, over widths of the whole 16-bit range
// (sums that wrap, widths above 32767 and of 0) and elements of every type
// a pass holds.
int32_t finder_start_rule(const ElementRing& ring, int32_t p) {
  const auto T = [&](int32_t x) { return element_type(ring, x); };
  const int32_t f = rss_detect_finder(ring, p + 10), first = rss_detect_finder(ring, p + 2);
  int32_t r = 0;
  if (f & 1) r = T(p + 10) == ELEM_DARK ? 10 : 5;
  if (f & 2) r |= T(p + 10) == ELEM_LIGHT ? 10 : 5;
  const bool finder_first =
      ((first & 1) && T(p + 2) == ELEM_DARK) || ((first & 2) && T(p + 2) == ELEM_LIGHT);
  if (f == 0 && finder_first) r |= rss::kStartExpandedFinderFirst;
  return r;
}

int32_t start_rule(const ElementRing& ring, int32_t p, int32_t timeout) {
  const bool after_bar = element_type(ring, p) != ELEM_DARK &&
                         element_type(ring, p + 1) == ELEM_DARK &&
                         finder_start_rule(ring, p + 1) != 0;
  return finder_start_rule(ring, p) | (after_bar ? rss::kStartAfterBar : 0) |
         limited_start_rule(ring, p, timeout);
}

// What rss_read answers from p up to the ring's entry 2999.
struct ReadFrom {
  int32_t end = 0, direction = 0;
  std::vector<uint32_t> codes;
  bool operator==(const ReadFrom&) const = default;
};
ReadFrom read_from(const ElementRing& ring, DecoderMemos& memos, int32_t p, int32_t start) {
  std::vector<uint32_t> words(kWorkCodewords);
  CodewordList list{0, kWorkCodewords, words.data()};
  ReadFrom r;
  r.direction = start;
  r.end = rss_read(SweepInput{ring, memos}, list, p, 2999, &r.direction, 0);
  r.codes.assign(list.items, list.items + list.count);
  return r;
}

TEST(RssStart, AnswersAsItsRulesOverAnyWidthsAndTypes) {
  struct Case {
    int lo, hi;  // width range
    int32_t timeout;
  };
  const Case cases[] = {{0, 65535, 8192}, {0, 65535, 65535}, {30000, 65535, 65534}, {1, 12, 8192},
                        {1, 12, -1},      {0, 6, 4},         {0, 2, 8192}};
  const uint8_t kTypes[] = {ELEM_DARK,  ELEM_LIGHT,   ELEM_DARK,
                            ELEM_LIGHT, ELEM_TIMEOUT, ELEM_SCAN_END};
  testing::use_default_settings();
  std::array<int32_t, 8> seen{};  // answers with each of the bits 0 .. 7
  for (const Case& c : cases) {
    const auto ring = std::make_unique<ElementRing>();
    DecoderMemos memos;
    std::mt19937 rng(static_cast<uint32_t>(c.lo + c.hi));
    std::uniform_int_distribution<int> width(c.lo, c.hi), type(0, 5), narrow(0, 3);
    for (int32_t i = 0; i < 3000; ++i) {
      // Stretches of any widths and types; of narrow widths, where Limited
      // starts pass (sums near 52 meet the verdict's bounds exactly); and of
      // wide pairs between narrow ones, where finders do (and meet theirs).
      const int stretch = (i / 100) % 3;
      const int w = stretch == 0   ? width(rng)
                    : stretch == 1 ? 2 + narrow(rng)
                    : i % 4 < 2    ? 9 + narrow(rng) + narrow(rng) / 2
                                   : 1 + narrow(rng) % 3;
      const uint8_t t = stretch == 0 ? kTypes[type(rng)]
                        : i % 2      ? uint8_t{ELEM_DARK}
                                     : uint8_t{ELEM_LIGHT};
      push_element(*ring, static_cast<uint16_t>(w), i, t);
    }
    general().timeout = c.timeout;
    for (int32_t p = 0; p < 2980; ++p) {
      const int32_t answer = rss_test_start(SweepInput{*ring, memos}, p, 0);
      ASSERT_EQ(answer, start_rule(*ring, p, c.timeout)) << c.hi << " " << c.timeout << " " << p;
      for (int b = 0; b < 8; ++b) seen[b] += (answer >> b) & 1;
      // The read there, which takes what the tests kept, answers as one
      // with nothing kept.
      DecoderMemos fresh;
      ASSERT_EQ(read_from(*ring, memos, p, answer), read_from(*ring, fresh, p, answer)) << p;
    }
  }
  for (int b = 0; b < 8; ++b) EXPECT_GT(seen[b], 10) << b;
  testing::use_default_settings();
}

// Limited windows of the widest widths, which random widths hardly form:
// a guard and 15 widths (the character and the element after it) of 60000,
// whose pair sums wrap to one below the least the verdict lets pass; and
// one width of 65535 among widths of 20000, which passes at a time-out of
// 65535 (and above), not at one below.
TEST(RssStart, AnswersAsItsRulesOnWindowsOfTheWidestWidths) {
  struct Case {
    std::vector<uint16_t> window;  // guard, then the 15 widths after it
    int32_t timeout;
    bool forward;  // the Limited forward test passes at the guard
  };
  const std::vector<uint16_t> wrapping = {30000, 60000, 60000, 60000, 60000, 60000, 60000, 60000,
                                          60000, 60000, 60000, 60000, 60000, 60000, 60000, 60000};
  const std::vector<uint16_t> widest = {10000, 20000, 20000, 20000, 65535, 20000, 20000, 20000,
                                        20000, 20000, 20000, 20000, 20000, 20000, 20000, 20000};
  const Case cases[] = {{wrapping, 65535, false},
                        {wrapping, 70000, false},
                        {widest, 65534, false},
                        {widest, 65535, true},
                        {widest, 70000, true}};
  testing::use_default_settings();
  for (const Case& c : cases) {
    const auto ring = std::make_unique<ElementRing>();
    for (int32_t i = 0; i < 40; ++i) {
      const size_t k = static_cast<size_t>(i - 10);
      const uint16_t w = i >= 10 && k < c.window.size() ? c.window[k] : 5;
      push_element(*ring, w, i, i % 2 ? ELEM_DARK : ELEM_LIGHT);
    }
    general().timeout = c.timeout;
    DecoderMemos memos;
    for (int32_t p = 0; p < 20; ++p) {
      const int32_t answer = rss_test_start(SweepInput{*ring, memos}, p, 0);
      ASSERT_EQ(answer, start_rule(*ring, p, c.timeout)) << c.timeout << " " << p;
      if (p == 9) {
        EXPECT_EQ((answer & rss::kStartLimitedForward) != 0, c.forward) << c.timeout;
      }
    }
  }
  testing::use_default_settings();
}

// Start tests that run one per push, as a pass streams in, carry finder
// bits (and the Limited forward test) from one push to the next. Each
// answer must be the one the test gives on its own (after a test
// elsewhere), also when the ring changed under bits carried for the next
// test (which are not 0 there): a new pass empties it, a restored span
// makes its widths all equal, narrow elements merge; and for tests right
// behind the write position, where the carried entries include the last
// stored one.
TEST(RssStreamedStarts, CarriedBitsAnswerAsFreshOnes) {
  static RingSpan changed;
  std::vector<uint16_t> widths;
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> width(1, 9);
  for (int repeat = 0; repeat < 3; ++repeat) {
    for (const auto kind : {synth::Symbology::kDataBarOmni, synth::Symbology::kDataBarExpanded}) {
      for (int i = 0; i < 60; ++i) widths.push_back(static_cast<uint16_t>(width(rng)));
      const synth::Symbol symbol = rss_test::encode(kind, kind == synth::Symbology::kDataBarOmni
                                                              ? "0950110153000"
                                                              : "[01]98898765432106[3202]012345");
      for (double modules : synth::runs(symbol).widths)
        widths.push_back(static_cast<uint16_t>(4 * modules));
    }
  }
  int32_t changes = 0;
  for (int32_t behind : {25, 16}) {
    testing::use_default_settings();
    const auto ring = std::make_unique<ElementRing>();
    DecoderMemos memos;
    const SweepInput in{*ring, memos};
    general().smallbar = 2;
    bool carrying = false;  // bits not 0 carried for the next test
    for (size_t i = 0; i < widths.size(); ++i) {
      if (carrying && changes % 2 == 0) {
        save_ring_span(*ring, changed, element_write_position(*ring) - behind, behind);
        for (int32_t k = 0; k < changed.count; ++k) changed.width[k] = 3;
        restore_ring_span(*ring, changed);
      } else if (carrying) {
        push_element(*ring, 9000, 0, ELEM_SCAN_START);
      }
      changes += carrying;
      if (push_element(*ring, widths[i], static_cast<int32_t>(i),
                       i % 2 ? ELEM_DARK : ELEM_LIGHT) < 0)
        continue;
      const int32_t q = element_write_position(*ring) - behind;
      const int32_t carried = rss_test_start(in, q, 0);
      rss_test_start(in, q + 100, 0);  // nothing carried for q from here
      ASSERT_EQ(carried, rss_test_start(in, q, 0)) << behind << " " << i;
      carrying = (carried & rss::kStartAfterBar) != 0;
    }
  }
  EXPECT_GT(changes, 4);
  testing::use_default_settings();
}

// A Limited read right behind the write position, before its block's last
// entries are stored, keeps no window verdicts formed over them: read at
// the symbol's quiet zone and the positions before it (whose verdicts cover
// its block) after every push, the symbol reads once it is stored.
TEST(RssStreamedReads, VerdictsOverEntriesNotStoredAreNotKept) {
  testing::use_default_settings();
  std::vector<uint16_t> widths;
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> width(1, 4);
  while (widths.size() < 100) widths.push_back(static_cast<uint16_t>(width(rng)));
  const int32_t quiet = static_cast<int32_t>(widths.size()) + 1;  // after the scan start
  widths.push_back(40);
  const synth::Symbol symbol = rss_test::encode(synth::Symbology::kDataBarLimited, "1501234567890");
  for (double modules : synth::runs(symbol).widths)
    widths.push_back(static_cast<uint16_t>(3 * modules));
  widths.push_back(40);
  for (int i = 0; i < 20; ++i) widths.push_back(static_cast<uint16_t>(width(rng)));
  const auto ring = std::make_unique<ElementRing>();
  DecoderMemos memos;
  push_element(*ring, 9000, 0, ELEM_SCAN_START);
  uint32_t words[8] = {};
  CodewordList list{0, 8, words};
  int32_t end = quiet, direction = 0;
  for (size_t i = 0; i < widths.size(); ++i) {
    push_element(*ring, widths[i], static_cast<int32_t>(i), i % 2 ? ELEM_DARK : ELEM_LIGHT);
    for (int32_t s = quiet - 7; s <= quiet; ++s) {
      list.clear();
      end = rss_read_limited(SweepInput{*ring, memos}, list, s, element_write_position(*ring) - 1,
                             1, 0, &direction);
    }
  }
  EXPECT_NE(end, quiet);
  EXPECT_EQ(list.count, 5u);
}

using rss_test::RssFeed;

TEST_F(RssFeed, LimitedReadsTheSameCodewordsInBothDirections) {
  const synth::Symbol s = encode(synth::Symbology::kDataBarLimited, "1501234567890");
  for (bool reversed : {false, true}) {
    reset();
    ASSERT_EQ(feed(synth::runs(s, 0), reversed, 0.08), FIND_DECODED);
    const std::vector<uint32_t> c = raw();
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(c[0] & rss::kValueMask, rss::kLimitedLeftGuard);
    EXPECT_EQ(c[4] & rss::kValueMask, rss::kLimitedRightGuard);
    EXPECT_EQ(c[2] & (rss::kPatternBit | rss::kLimitedBit), rss::kPatternBit | rss::kLimitedBit);
    EXPECT_EQ(text(), "15012345678907");
  }
}

}  // namespace
}  // namespace gradex
