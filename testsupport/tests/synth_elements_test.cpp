// Element widths in timer units for the element ring.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "synth/synth.h"

namespace synth {
namespace {

// Sums in long, since one 16-bit width per element soon exceeds that type's range.
long total_width(const std::vector<Element>& elements) {
  long total = 0;
  for (const Element& e : elements) total += e.width;
  return total;
}

// Twelve digits, so zint adds the check digit; the symbol has one row.
Runs ean13() { return runs(encode(Symbology::kEan13, "590123412345")); }

TEST(SynthElements, QuietZonesBarsAndSpacesAlternateWithTheirTypes) {
  const std::vector<Element> e = elements(ean13(), {.x = 100, .print = {.quiet_before = 11}});
  // The 95-module symbol has 59 runs, plus the two margins. At x = 100 the 11 X leading quiet zone
  // gives 1100, and the trailing margin of 1000 is a 10 X quiet zone.
  ASSERT_EQ(e.size(), 59u + 2u);
  EXPECT_EQ(e.front(), (Element{1100, kLight}));
  EXPECT_EQ(e.back(), (Element{1000, kLight}));
  for (std::size_t k = 0; k < e.size(); ++k) {
    EXPECT_EQ(e[k].type, k % 2 == 0 ? kLight : kDark) << "element " << k;
  }
  EXPECT_EQ(total_width(e), (11 + 95 + 10) * 100);
}

// scan_start puts a zero-width element first. The timeout element carries the given width, and
// kScanEnd closes the row with a zero-width element.
TEST(SynthElements, FramingAddsScanStartAndTheClosingElement) {
  const Runs r = ean13();
  const std::vector<Element> timed =
      elements(r, {.scan_start = true, .last = Last::kTimeout, .timeout_width = 9000});
  EXPECT_EQ(timed.front().type, kScanStart);
  EXPECT_EQ(timed[1].type, kLight);
  EXPECT_EQ(timed.back(), (Element{9000, kTimeout}));

  const std::vector<Element> ended = elements(r, {.last = Last::kScanEnd});
  EXPECT_EQ(ended.front().type, kLight);
  EXPECT_EQ(ended.back().type, kScanEnd);

  // Without quiet zones the symbol's last bar comes straight before the closing element.
  const std::vector<Element> bare =
      elements(r, {.print = {.quiet_before = 0, .quiet_after = 0}, .last = Last::kTimeout});
  // With both margins empty, row_elements drops them, leaving only the 59 bars and spaces plus the
  // timeout.
  ASSERT_EQ(bare.size(), 59u + 1u);
  EXPECT_EQ(bare.front().type, kDark);
  EXPECT_EQ(bare[bare.size() - 2].type, kDark);
}

// With x = 320 and gain 0.3, each bar gains 96 units and each space loses 96. Each margin loses
// 48, because its outer boundary stays fixed, which also keeps the total. The tolerance of 1
// covers rounding.
TEST(SynthElements, GainWidensBarsNarrowsSpacesAndKeepsTheTotal) {
  const Runs r = ean13();
  const double x = 320, gain = 0.3;
  const std::vector<Element> plain = elements(r, {.x = x});
  const std::vector<Element> gained = elements(r, {.x = x, .print = {.gain = gain}});
  ASSERT_EQ(plain.size(), gained.size());
  EXPECT_EQ(total_width(gained), total_width(plain));
  EXPECT_EQ(total_width(gained), (10 + 95 + 10) * 320);
  // Every bar and space changes by the whole gain; each margin gives up half a gain.
  for (std::size_t k = 1; k + 1 < plain.size(); ++k) {
    const double change = (plain[k].type == kDark ? 1 : -1) * gain * x;
    EXPECT_NEAR(gained[k].width - plain[k].width, change, 1.0) << "element " << k;
  }
  EXPECT_NEAR(gained.front().width, plain.front().width - gain * x / 2, 1.0);
  EXPECT_NEAR(gained.back().width, plain.back().width - gain * x / 2, 1.0);
}

TEST(SynthElements, JitterMovesEachEdgeWithinItsBoundAndKeepsTheTotal) {
  const Runs r = ean13();
  const double x = 320, jitter = 0.2;
  const std::vector<Element> plain = elements(r, {.x = x});
  const std::vector<Element> jittered = elements(r, {.x = x, .print = {.jitter = jitter}});
  long edge_plain = 0, edge_jittered = 0;
  bool moved = false;
  // Running sums give each edge's position. Each edge may move at most jitter times x, here 64
  // units, plus 1 for rounding.
  for (std::size_t k = 0; k + 1 < plain.size(); ++k) {
    edge_plain += plain[k].width;
    edge_jittered += jittered[k].width;
    EXPECT_LE(std::abs(edge_jittered - edge_plain), jitter * x + 1) << "edge " << k;
    moved |= edge_jittered != edge_plain;
  }
  EXPECT_TRUE(moved);
  EXPECT_EQ(total_width(jittered), total_width(plain));
}

// Print jitter draws from Random seeded by print.seed, so equal seeds repeat the elements exactly.
TEST(SynthElements, SameSeedSameElementsOtherSeedOthers) {
  const Runs r = two_width(runs(encode(Symbology::kCode39, "SEED")), 2.5);
  const ElementOptions options{.print = {.gain = 0.1, .jitter = 0.15, .seed = 7}};
  EXPECT_EQ(elements(r, options), elements(r, options));
  ElementOptions other = options;
  other.print.seed = 8;
  EXPECT_NE(elements(r, options), elements(r, other));
}

TEST(SynthElements, ReversedSweepIsTheForwardOneBackwards) {
  const Runs r = runs(encode(Symbology::kCode128, "Reverse me"));
  const Print print{.quiet_before = 12, .quiet_after = 7, .gain = 0.2, .jitter = 0.1, .seed = 3};
  const std::vector<Element> forward = elements(r, {.print = print});
  // Only the bars and spaces are reversed; a reversed sweep still opens with its scan start and
  // ends with its closing element.
  std::vector<Element> expected(forward.rbegin(), forward.rend());
  EXPECT_EQ(elements(r, {.print = print, .reversed = true}), expected);

  // Framing stays at the ends.
  const std::vector<Element> framed =
      elements(r, {.print = print, .reversed = true, .scan_start = true, .last = Last::kScanEnd});
  EXPECT_EQ(framed.front().type, kScanStart);
  EXPECT_EQ(framed.back().type, kScanEnd);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), framed.begin() + 1));
}

// Widths that fail to_width give out_of_range, and argument checks give invalid_argument.
TEST(SynthElements, WidthsThatCannotBeStoredAreRefused) {
  const Runs r = ean13();
  EXPECT_THROW(elements(r, {.x = 7000}), std::out_of_range);  // 10 X quiet zone > 65535
  EXPECT_THROW(elements(r, {.x = 0.3}), std::out_of_range);   // 1 X rounds to 0
  EXPECT_THROW(elements(r, {.x = 0}), std::invalid_argument);
  // Gain 1.0 shrinks each one-module space to nothing, so lay_out refuses it.
  EXPECT_THROW(elements(r, {.print = {.gain = 1.0}}), std::invalid_argument);  // no spaces
  EXPECT_THROW(elements(Runs{.widths = {1, 2}}), std::invalid_argument);       // ends with a space
}

}  // namespace
}  // namespace synth
