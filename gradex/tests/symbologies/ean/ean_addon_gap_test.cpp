// What lies beyond an EAN/UPC main symbol's trailing gap, in whole graded
// sweeps of zint's symbols, both directions: an add-on is read with the
// main symbol; an add-on whose guard is there but whose digits are damaged
// or cut by the sweep's edge is a missing add-on (the add-on error); any
// other print beyond the gap is no add-on, and the main symbol grades as
// it would alone.
#include <gtest/gtest.h>
#include <synth/synth.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gradex.h"
#include "support/decoder_test_support.h"
#include "support/zint_text.h"

namespace gradex {
namespace {

using synth::Symbology;

// What follows the main symbol in print.
enum class Beyond {
  kAddon,        // zint's add-on, as printed
  kSpoiledAddon, // zint's add-on, inked over from its first digit's first bar
  kCutAddon,     // zint's add-on, the sweep ending in its first digit's first bar
  kOtherPrint,   // the gap, then the bars and spaces of `print`
};

struct GapCase {
  const char* label;
  Symbology symbology;
  const char* data;  // zint's data, "+NN" or "+NNNNN" for an add-on
  Beyond beyond;
  std::vector<double> print{};  // kOtherPrint: bar, space, ..., bar, in modules
};

// Elements of the main symbols (the add-on's gap is the next one).
std::size_t main_elements(Symbology s) {
  switch (s) {
    case Symbology::kEan8: return 43;
    case Symbology::kUpcE: return 33;
    default: return 59;
  }
}

// A gap of 10 modules: within an add-on's 7 to 12, and wide enough for
// every variant's trailing quiet zone.
constexpr double kGap = 10;

// Printed strokes that are no add-on guard (1-1-2 modules): a guard's
// first bar and space with a 1-module bar after them, a 2-module bar
// first, a 2-module space, a 3-module second bar; each has more elements
// than a guard and a digit.
const std::vector<double> kNarrowSecondBar{1, 1, 1, 2, 1, 1, 3, 1, 1};
const std::vector<double> kWideFirstBar{2, 1, 2, 1, 1, 2, 1, 1, 3};
const std::vector<double> kWideSpace{1, 2, 2, 1, 3, 1, 1, 2, 1};
const std::vector<double> kWideSecondBar{1, 1, 3, 1, 2, 2, 1, 1, 2};

const GapCase kCases[] = {
    {"EAN-13 +12", Symbology::kEan13, "501234567890+12", Beyond::kAddon},
    {"UPC-A +12345", Symbology::kUpcA, "03600029145+12345", Beyond::kAddon},
    {"UPC-E +12", Symbology::kUpcE, "1234567+12", Beyond::kAddon},
    {"EAN-13 +12 spoiled", Symbology::kEan13, "501234567890+12", Beyond::kSpoiledAddon},
    {"UPC-E +12345 spoiled", Symbology::kUpcE, "1234567+12345", Beyond::kSpoiledAddon},
    {"EAN-13 +86104 cut", Symbology::kEan13, "501234567890+86104", Beyond::kCutAddon},
    {"UPC-A +12 cut", Symbology::kUpcA, "03600029145+12", Beyond::kCutAddon},
    {"EAN-13, narrow second bar", Symbology::kEan13, "501234567890", Beyond::kOtherPrint, kNarrowSecondBar},
    {"EAN-13, wide first bar", Symbology::kEan13, "501234567890", Beyond::kOtherPrint, kWideFirstBar},
    {"UPC-A, wide space", Symbology::kUpcA, "03600029145", Beyond::kOtherPrint, kWideSpace},
    {"EAN-8, wide second bar", Symbology::kEan8, "9638507", Beyond::kOtherPrint, kWideSecondBar},
    {"UPC-E, narrow second bar", Symbology::kUpcE, "1234567", Beyond::kOtherPrint, kNarrowSecondBar},
};

struct Printed {
  synth::Runs runs;
  std::vector<synth::Mark> marks;
  bool cut = false;     // the sweep ends in a bar of the add-on
  std::string want;     // the text the core reports
};

double sum_of(const synth::Runs& r, std::size_t count) {
  double s = r.light_before;
  for (std::size_t i = 0; i < count; ++i) s += r.widths[i];
  return s;
}

Printed printed(const GapCase& c) {
  const synth::Symbol symbol = synth::encode(c.symbology, c.data);
  EXPECT_TRUE(symbol.ok()) << symbol.error;
  if (!symbol.ok()) return {};
  Printed p{synth::runs(symbol), {}, false, testing::expected_text(c.symbology, symbol.text)};
  const std::size_t guard = main_elements(c.symbology) + 1;  // the add-on guard's first bar
  const std::string main_text = p.want.substr(0, p.want.find(' '));
  switch (c.beyond) {
    case Beyond::kAddon:
      break;
    case Beyond::kSpoiledAddon: {
      // Ink from the first digit's first bar to the add-on's end.
      const double from = sum_of(p.runs, guard + 4);
      p.marks.push_back({synth::Mark::kSpot, from, sum_of(p.runs, p.runs.widths.size()) - from, 1.0});
      p.want = main_text;
      break;
    }
    case Beyond::kCutAddon:
      // The guard, the first digit's space and bar, and the sweep's end.
      p.runs.widths.resize(guard + 5);
      p.runs.light_after = 0;
      p.cut = true;
      p.want = main_text;
      break;
    case Beyond::kOtherPrint:
      p.runs.widths.push_back(kGap);
      p.runs.widths.insert(p.runs.widths.end(), c.print.begin(), c.print.end());
      break;
  }
  return p;
}

class EanAddonGapTest : public testing::GradedEndToEndTest {};

TEST_P(EanAddonGapTest, AnAddonErrorOnlyWhereAnAddonGuardFollowsTheGap) {
  const bool reversed = GetParam();
  for (const GapCase& c : kCases) {
    SCOPED_TRACE(c.label);
    testing::start_graded_capture();
    const Printed p = printed(c);
    synth::SweepOptions o = testing::ideal_sweep(reversed);
    o.marks = p.marks;
    if (p.cut) o.print.quiet_after = 0;
    const std::vector<uint16_t> samples = synth::sweep(p.runs, o).u16();
    gradex_inwd(samples.data(), static_cast<int32_t>(samples.size()), 0, 1);
    gradex_inwd(nullptr, 0, 0, 1);
    ASSERT_GE(gradex_data()->NUMSCANS, 1);
    const BARCODE_T& bc = *scan().BCP;
    EXPECT_EQ(bc.SYMB, EAN);
    EXPECT_EQ(testing::decoded_text(bc), p.want);
    const bool missing_addon = c.beyond == Beyond::kSpoiledAddon || c.beyond == Beyond::kCutAddon;
    EXPECT_EQ((bc.ERRMASK & ERRMASK_EADDELIM) != 0, missing_addon) << "error mask " << bc.ERRMASK;
    if (missing_addon)
      EXPECT_LT(grades().DECODE, 4);
    else
      EXPECT_EQ(grades().DECODE, 4);
  }
}

// Symbols with an add-on swept at about two samples a module: the measuring
// aperture spans two modules and merges narrow elements in the graded
// profile, which then holds other elements than the decode.  The add-on is
// read from the sweep; the profile holds no add-on gap to measure, so no
// add-on error, and the reference decode of the profile fails.
TEST_P(EanAddonGapTest, AProfileThatLostElementsMeasuresNoAddonGap) {
  const bool reversed = GetParam();
  struct Coarse {
    const char* label;
    Symbology symbology;
    const char* data;
    double samples_per_module;
  };
  const Coarse kCoarse[] = {
      {"EAN-13 +12345", Symbology::kEan13, "978039305867+52595", 2.3},
      {"UPC-A +12", Symbology::kUpcA, "03600029145+12", 2.2},
      {"UPC-E +12", Symbology::kUpcE, "1234567+12", 2.4},
  };
  for (const Coarse& c : kCoarse) {
    SCOPED_TRACE(c.label);
    testing::start_graded_capture();
    const synth::Symbol symbol = synth::encode(c.symbology, c.data);
    ASSERT_TRUE(symbol.ok()) << symbol.error;
    synth::SweepOptions o = testing::ideal_sweep(reversed);
    o.samples_per_module = c.samples_per_module;
    const std::vector<uint16_t> samples = synth::sweep(synth::runs(symbol), o).u16();
    gradex_inwd(samples.data(), static_cast<int32_t>(samples.size()), 0, 1);
    gradex_inwd(nullptr, 0, 0, 1);
    ASSERT_GE(gradex_data()->NUMSCANS, 1);
    const BARCODE_T& bc = *scan().BCP;
    EXPECT_EQ(testing::decoded_text(bc), testing::expected_text(c.symbology, symbol.text));
    EXPECT_EQ(bc.ERRMASK & ERRMASK_EADDELIM, 0u) << "error mask " << bc.ERRMASK;
    EXPECT_NE(bc.ERRMASK & ERRMASK_REFFAIL, 0u) << "error mask " << bc.ERRMASK;
  }
}

INSTANTIATE_TEST_SUITE_P(Sweep, EanAddonGapTest, ::testing::Bool(), testing::direction_name);

}  // namespace
}  // namespace gradex
