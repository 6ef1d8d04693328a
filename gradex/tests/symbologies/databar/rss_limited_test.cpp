// GS1 DataBar Limited: the check-pattern index, module resolution, the
// block's window test and the read's end position.
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "rss_test_support.h"
#include "symbologies/databar/rss.h"
#include "symbologies/databar/rss_tables.h"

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
  for (const auto& [l, c, r] : {std::array<int64_t, 3>{0, 5, 5}, {5, 5, 0}, {26, 18, 26},
                                {kLargest, kLargest, kLargest}, {1, kLargest, kLargest}}) {
    EXPECT_EQ(rss_limited_window_ok(l, c, r), rss_limited_window_in_doubles(l, c, r));
  }
  EXPECT_TRUE(rss_limited_window_ok(26, 18, 26));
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
