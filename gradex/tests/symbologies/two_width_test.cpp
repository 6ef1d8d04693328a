#include "symbologies/two_width.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/zint_dump.h"

namespace gradex {
namespace {

ELEMS_T tallies(float nb, uint16_t nbc, float ns, uint16_t nsc, float wb, uint16_t wbc, float ws,
                uint16_t wsc) {
  return {{nb, nbc}, {ns, nsc}, {wb, wbc}, {ws, wsc}};
}

TEST(TwoWidthStatistics, HandMadeCharacterWithKnownRatio) {
  // A Code 39 '*' (nwnnwnwnn) printed with wide = 2.5 narrow and bars 0.1 X
  // wider than nominal, spaces 0.1 X narrower: X = 1, N = 2.5, G = 0.1.
  const std::vector<float> widths = {1.1f, 2.4f, 1.1f, 0.9f, 2.6f, 0.9f, 2.6f, 0.9f, 1.1f};
  const auto e = zint_dump::elements(widths);
  ELEMS_T character{};
  float min_wide = 0;
  float max_narrow = 0;
  const uint32_t pattern = split_narrow_wide(1, 0, 9, 1.75f, min_wide, max_narrow, character, e.data());
  EXPECT_EQ(pattern, 0b010010100u);
  EXPECT_FLOAT_EQ(max_narrow, 1.1f);
  EXPECT_FLOAT_EQ(min_wide, 2.4f);

  // Merged into the totals as sums, then turned into means.
  ELEMS_T totals{};
  elems_merge(totals, character);
  elems_merge(totals, character);
  EXPECT_EQ(totals.NB.C, 6);
  EXPECT_FLOAT_EQ(totals.NB.A, 6 * 1.1f);
  elems_mean(totals);
  EXPECT_FLOAT_EQ(totals.NB.A, 1.1f);
  EXPECT_FLOAT_EQ(totals.NS.A, 0.9f);
  EXPECT_FLOAT_EQ(totals.WB.A, 2.6f);
  EXPECT_FLOAT_EQ(totals.WS.A, 2.4f);
  EXPECT_EQ(totals.WS.C, 2);

  const float x = elems_narrow_width(totals);
  EXPECT_FLOAT_EQ(x, 1.0f);
  EXPECT_FLOAT_EQ(elems_ratio(totals), 2.5f);
  // ((1.1 - 0.9) + (2.6 - 2.4)) / (4 X)
  EXPECT_NEAR(elems_gain(totals, x), 0.1f, 1e-6f);
}

TEST(SplitNarrowWide, ThresholdAndExtremes) {
  struct Case {
    const char* what;
    std::vector<float> widths;
    uint32_t pattern;
    float max_narrow;
    float min_wide;
  };
  const Case cases[] = {
      {"on the threshold is narrow", {2.0f, 2.0f, 3.0f}, 0b001, 2.0f, 3.0f},
      {"no narrow element", {3.0f, 4.0f}, 0b11, 0.0f, 3.0f},
      {"no wide element", {1.0f, 2.0f}, 0b00, 2.0f, kLargestF32},
  };
  for (const Case& c : cases) {
    const auto e = zint_dump::elements(c.widths);
    ELEMS_T t{};
    float min_wide = 0;
    float max_narrow = -1;
    const int n = static_cast<int>(c.widths.size());
    EXPECT_EQ(split_narrow_wide(1, 0, n, 2.0f, min_wide, max_narrow, t, e.data()), c.pattern)
        << c.what;
    EXPECT_EQ(max_narrow, c.max_narrow) << c.what;
    EXPECT_EQ(min_wide, c.min_wide) << c.what;
  }
}

TEST(SplitNarrowWide, BarAndSpaceSplitsAddUpToTheCharacterPattern) {
  // Codabar-like character of seven elements: bars and spaces split apart.
  const auto e = zint_dump::elements({1, 3, 1, 1, 3, 3, 1});
  float wide = 0;
  float narrow = 0;
  ELEMS_T all{};
  const uint32_t full = split_narrow_wide(1, 0, 7, 2.0f, wide, narrow, all, e.data());
  ELEMS_T t{};
  const uint32_t bars = split_narrow_wide(2, 0, 7, 2.0f, wide, narrow, t, e.data());
  const uint32_t spaces = split_narrow_wide(2, 1, 7, 2.0f, wide, narrow, t, e.data());
  EXPECT_EQ(full, 0b0100110u);
  EXPECT_EQ(spaces & ~0b0101010u, 0u);  // bits 5, 3 and 1 only
  EXPECT_EQ(bars & 0b0101010u, 0u);
  EXPECT_EQ(bars + spaces, full);
  // The tallies are added to, bars at even and spaces at odd indices.
  EXPECT_EQ(t.NB.C, 3);
  EXPECT_EQ(t.WB.C, 1);
  EXPECT_EQ(t.NS.C, 1);
  EXPECT_EQ(t.WS.C, 2);
}

TEST(TallyMean, EmptyTallyIsUnchanged) {
  TALLY_T t{};
  tally_mean(t);
  EXPECT_EQ(t.A, 0.0f);
  t = {5.0f, 0};
  tally_mean(t);
  EXPECT_EQ(t.A, 5.0f);
  t = {6.0f, 4};
  tally_mean(t);
  EXPECT_FLOAT_EQ(t.A, 1.5f);
  EXPECT_EQ(t.C, 4);
}

TEST(TwoWidthStatistics, MissingClasses) {
  struct Case {
    const char* what;
    ELEMS_T means;
    float x;
    float n;
    float g;
  };
  const Case cases[] = {
      {"all four classes", tallies(1.2f, 4, 0.8f, 4, 3.2f, 2, 2.8f, 2), 1.0f, 3.0f, 0.2f},
      // X halves the lone narrow bar; N lets it stand for both narrow classes.
      {"no narrow spaces", tallies(1.0f, 3, 0, 0, 2.0f, 1, 3.0f, 1), 0.5f, 2.5f, -1.0f},
      {"wide bars only", tallies(1.0f, 2, 1.0f, 3, 3.0f, 2, 0, 0), 1.0f, 3.0f, 0.0f},
      {"no narrow element", tallies(0, 0, 0, 0, 3.0f, 1, 3.0f, 1), 0.0f, 0.0f, 0.0f},
      {"no pair complete", tallies(1.0f, 1, 0, 0, 0, 0, 3.0f, 1), 0.5f, 3.0f, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(elems_narrow_width(c.means), c.x) << c.what;
    EXPECT_FLOAT_EQ(elems_ratio(c.means), c.n) << c.what;
    EXPECT_NEAR(elems_gain(c.means, elems_narrow_width(c.means)), c.g, 1e-6f) << c.what;
  }
  EXPECT_EQ(elems_gain(tallies(1.2f, 4, 0.8f, 4, 3.2f, 2, 2.8f, 2), 0.0f), 0.0f);
}

TEST(MarginRatio, Bounds) {
  struct Case {
    float t, e, r, m;
  };
  const Case cases[] = {
      {1.5f, 1.2f, 1.5f, 0.0f},   // no room between threshold and reference
      {1.5f, 1.0f, 1.0f, 1.0f},   // the element at its nominal width
      {1.5f, 1.25f, 1.0f, 0.5f},  // half the room used
      {1.5f, 0.5f, 1.0f, 1.0f},   // narrower than nominal: capped
      {1.5f, 1.75f, 1.0f, -0.5f}, // beyond the threshold
      {1.5f, 1.75f, 2.0f, 0.5f},  // wide side: both differences negative
      {1.5f, kLargestF32, 2.0f, 1.0f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(margin_ratio(c.t, c.e, c.r), c.m) << c.e;
}

TEST(AlternateWidths, BarsOrSpacesOfACharacter) {
  const auto e = zint_dump::elements({1, 5, 3, 2, 2, 4, 1});
  EXPECT_EQ(max_alternate_width(e.data(), 7), 3.0f);
  EXPECT_EQ(min_alternate_width(e.data(), 7), 1.0f);
  EXPECT_EQ(max_alternate_width(e.data() + 1, 5), 5.0f);  // the three spaces
  EXPECT_EQ(min_alternate_width(e.data() + 1, 5), 2.0f);
  EXPECT_EQ(max_alternate_width(e.data(), 0), 0.0f);
  EXPECT_EQ(min_alternate_width(e.data(), 0), kLargestF32);
}

}  // namespace
}  // namespace gradex
