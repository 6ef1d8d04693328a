// GS1 DataBar Limited: the check-pattern index, module resolution and the
// read's end position.
#include <gtest/gtest.h>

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
