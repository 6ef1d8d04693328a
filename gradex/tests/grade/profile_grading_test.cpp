// Reflectance profile analysis and the ISO/IEC 15416 grades.  Expected
// measures of synthesised profiles are worked out here from the standard's
// definitions (global threshold halfway between Rmax and Rmin, edge contrast
// between adjacent elements, element reflectance non-uniformity within an
// element), not from the code under test.
#include "grade/profile_grading.h"

#include <gtest/gtest.h>

#include <synth/synth.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "base/settings.h"
#include "grade/profile_edges.h"
#include "support/grading_fixture.h"

namespace gradex {
namespace {

using testing::DefaultSettings;
using testing::ScanFixture;

constexpr double kLight = 0.85 * 65280;  // 55488
constexpr double kDark = 0.05 * 65280;   // 3264
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// ---- grades ----

ANSIPARM_T graded(const ANSIINFO_T& info, uint32_t mask = 0) {
  ANSIPARM_T p{};
  grade_ansi(p, info, mask);
  return p;
}

ANSIINFO_T measures(uint16_t rmin, uint16_t rmax, uint16_t sc, uint16_t ec, float mod, float def,
                    float dec) {
  ANSIINFO_T i{};
  i.RMIN = rmin;
  i.RMAX = rmax;
  i.SC = sc;
  i.EC = ec;
  i.MODULATION = mod;
  i.DEF = def;
  i.DEC = dec;
  return i;
}

TEST(GradeAnsi, BoundariesInSinglePrecision) {
  const struct {
    uint16_t v;
    float grade;
  } sc[] = {{45696, 4}, {45695, 3}, {35904, 3}, {35903, 2}, {26112, 2},
            {26111, 1}, {13056, 1}, {13055, 0}, {0, 0}};
  for (const auto& c : sc)
    EXPECT_EQ(graded(measures(0, 65280, c.v, 0, 0, 0, 0)).SYMBOLCONTRAST, c.grade) << c.v;

  EXPECT_EQ(graded(measures(0, 0, 0, 9792, 0, 0, 0)).EDGECONTRAST, 4);
  EXPECT_EQ(graded(measures(0, 0, 0, 9791, 0, 0, 0)).EDGECONTRAST, 0);

  const struct {
    float v;
    float grade;
  } mod[] = {{7000.0f / 10000.0f, 4}, {0.6999f, 3}, {6000.0f / 10000.0f, 3}, {0.5f, 2},
             {0.4f, 1},             {0.3999f, 0}, {1.0f, 4},               {kNaN, 0}};
  for (const auto& c : mod)
    EXPECT_EQ(graded(measures(0, 0, 0, 0, c.v, 0, 0)).MODULATION, c.grade) << c.v;

  const struct {
    float v;
    float grade;
  } dec[] = {{0.62f, 4}, {0.6199f, 3}, {0.5f, 3}, {0.37f, 2}, {0.25f, 1}, {0.2499f, 0}, {kNaN, 0}};
  for (const auto& c : dec)
    EXPECT_EQ(graded(measures(0, 0, 0, 0, 0, 0, c.v)).DECODABILITY, c.grade) << c.v;

  const struct {
    float v;
    float grade;
  } def[] = {{0.15f, 4}, {0.1501f, 3}, {0.2f, 3}, {0.25f, 2}, {0.3f, 1},
             {0.3001f, 0}, {0.0f, 4},  {kNaN, 0}};
  for (const auto& c : def)
    EXPECT_EQ(graded(measures(0, 0, 0, 0, 0, c.v, 0)).DEFECTS, c.grade) << c.v;
}

TEST(GradeAnsi, RminSymbolContrastAndTheOverallGrade) {
  // Rmin 20 %, Rmax 80 %: SC 60 %.
  ANSIPARM_T p = graded(measures(13056, 52224, 39168, 9792, 0.7f, 0.1f, 0.7f));
  EXPECT_EQ(p.RMIN, 4);
  EXPECT_EQ(p.SYMBOLCONTRAST, 3);
  EXPECT_EQ(p.OVERALL, 3);
  EXPECT_EQ(graded(measures(26112, 52224, 26112, 0, 0, 0, 0)).RMIN, 4);  // exactly half
  EXPECT_EQ(graded(measures(26113, 52224, 26111, 0, 0, 0, 0)).RMIN, 0);

  const ANSIINFO_T good = measures(3264, 55488, 52224, 52224, 1.0f, 0.0f, 1.0f);
  EXPECT_EQ(graded(good).OVERALL, 4);
  EXPECT_EQ(graded(good, ERRMASK_ETOOSHORT).DECODE, 4);
  EXPECT_EQ(graded(good, ERRMASK_ETOOSHORT | ERRMASK_ESUBOPTIMALPACK).OVERALL, 4);
  const ANSIPARM_T bad = graded(good, ERRMASK_MARGIN);
  EXPECT_EQ(bad.DECODE, 0);
  EXPECT_EQ(bad.OVERALL, 0);
  EXPECT_EQ(decode_grade(ERRMASK_EUADDON), 0);
}

// ---- profiles ----

struct Profile {
  synth::Runs runs;
  synth::Sweep sweep;
};

Profile synthesised(synth::Symbology symbology, const char* data, synth::SweepOptions o) {
  Profile p;
  p.runs = synth::runs(synth::encode(symbology, data));
  o.light = kLight;
  o.dark = kDark;
  p.sweep = synth::sweep(p.runs, o);
  return p;
}

// A scan whose profile is the sweep, with three characters of 10 samples per
// module and the given nominal quiet zones.
void install(ScanFixture& f, const synth::Sweep& w, SYMB_E symb, uint16_t before,
             uint16_t after) {
  f.set_profile(w.u16(), static_cast<int32_t>(std::lround(w.edges.front())),
                static_cast<int32_t>(std::lround(w.edges.back())));
  f.bc.SYMB = symb;
  f.bc.BC = static_cast<uint16_t>(w.edges.size());
  f.set_char_z({320, 320, 320});
  f.ts.LMAR.NOMINAL = before;
  f.ts.RMAR.NOMINAL = after;
}

float width_sum(const ScanFixture& f) {
  float s = 0;
  for (int b = 0; b <= f.as.BC; ++b) s += f.bip[b].WIDTH;
  return s;
}

TEST(AnalyseProfile, IdealSymbolsMeasureFullContrastAndExactWidths) {
  DefaultSettings settings;
  const struct {
    synth::Symbology symbology;
    const char* data;
    SYMB_E symb;
    uint16_t before, after;
  } cases[] = {{synth::Symbology::kCode128, "ABC123", C128, 10, 10},
               {synth::Symbology::kEan13, "5901234123457", EAN, 11, 7}};
  for (const auto& c : cases) {
    synth::SweepOptions o;
    o.print.quiet_before = c.before;
    o.print.quiet_after = c.after;
    o.blur = synth::Blur::kBox;
    o.aperture = 0.2;  // short ramps
    const Profile p = synthesised(c.symbology, c.data, o);
    ScanFixture f;
    install(f, p.sweep, c.symb, c.before, c.after);
    EXPECT_EQ(analyse_profile(f.scan), 0) << c.data;
    ASSERT_EQ(f.as.BC, f.bc.BC) << c.data;
    EXPECT_EQ(f.ai.RMIN, 3264);
    EXPECT_EQ(f.ai.RMAX, 55488);
    EXPECT_EQ(f.ai.SC, 52224);
    EXPECT_EQ(f.ai.TH, 29376);
    EXPECT_EQ(f.ai.EC, f.ai.SC);
    EXPECT_FLOAT_EQ(f.ai.MODULATION, 1.0f);
    EXPECT_FLOAT_EQ(f.ai.DEF, 0.0f);
    for (int b = 1; b < f.as.BC; ++b) {
      EXPECT_NEAR(f.bip[b].WIDTH, p.sweep.widths[static_cast<size_t>(b)], 0.05)
          << c.data << " element " << b;
      // Each element starts within a sample of its leading edge.
      EXPECT_NEAR(f.bip[b].START, p.sweep.edges[static_cast<size_t>(b - 1)], 1.0)
          << c.data << " element " << b;
    }
    EXPECT_NEAR(width_sum(f), static_cast<float>(f.mem.size()), 1e-2);
    const ANSIPARM_T g = graded(f.ai);
    EXPECT_EQ(g.SYMBOLCONTRAST, 4);
    EXPECT_EQ(g.MODULATION, 4);
    EXPECT_EQ(g.DEFECTS, 4);
  }
}

// The standard's measures, worked out on the samples: elements are the runs
// of samples on one side of the global threshold.
struct IsoMeasures {
  int elements = 0;
  int ec = 65535;
  int ern = 0;
  int sc = 0;
};

IsoMeasures iso_measures(const std::vector<uint16_t>& s) {
  IsoMeasures m;
  const int lo = *std::min_element(s.begin(), s.end());
  const int hi = *std::max_element(s.begin(), s.end());
  m.sc = hi - lo;
  const double gt = (hi + lo) / 2.0;
  size_t a = 0;
  int previous_extreme = -1;
  while (a < s.size()) {
    const bool light = s[a] >= gt;
    size_t b = a;
    while (b + 1 < s.size() && (s[b + 1] >= gt) == light) ++b;
    // Element extreme, and its highest inner peak (bar) / lowest valley
    // (space): a sample with lower (higher) samples on both sides inside it.
    int extreme = s[a];
    for (size_t t = a; t <= b; ++t) extreme = light ? std::max<int>(extreme, s[t]) : std::min<int>(extreme, s[t]);
    for (size_t t = a + 1; t < b; ++t) {
      const int left = light ? *std::max_element(s.begin() + a, s.begin() + t)
                             : *std::min_element(s.begin() + a, s.begin() + t);
      const int right = light ? *std::max_element(s.begin() + t + 1, s.begin() + b + 1)
                              : *std::min_element(s.begin() + t + 1, s.begin() + b + 1);
      const bool inner = light ? (s[t] < left && s[t] < right) : (s[t] > left && s[t] > right);
      if (inner) m.ern = std::max(m.ern, std::abs(s[t] - extreme));
    }
    if (previous_extreme >= 0) m.ec = std::min(m.ec, std::abs(extreme - previous_extreme));
    previous_extreme = extreme;
    ++m.elements;
    a = b + 1;
  }
  return m;
}

// Code 128 with a void in its first three-module bar and a spot in its
// four-module space, blurred.
Profile blurred_with_marks() {
  const synth::Runs runs = synth::runs(synth::encode(synth::Symbology::kCode128, "ABC123"));
  auto start_of = [&](size_t e) {
    return std::accumulate(runs.widths.begin(), runs.widths.begin() + static_cast<long>(e), 0.0);
  };
  size_t bar = 0;
  while (!(bar % 2 == 0 && runs.widths[bar] >= 3)) ++bar;
  size_t space = 1;
  while (!(space % 2 == 1 && runs.widths[space] >= 4)) ++space;
  synth::SweepOptions o;
  o.blur = synth::Blur::kGaussian;
  o.aperture = 0.8;
  o.marks = {{synth::Mark::kVoid, start_of(bar) + 1.0, 1.0, 0.4},
             {synth::Mark::kSpot, start_of(space) + 1.5, 1.0, 0.25}};
  return synthesised(synth::Symbology::kCode128, "ABC123", o);
}

TEST(AnalyseProfile, BlurredSpotsGiveTheStandardsContrastAndDefects) {
  DefaultSettings settings;
  const Profile p = blurred_with_marks();
  ScanFixture f;
  install(f, p.sweep, C128, 10, 10);
  const IsoMeasures iso = iso_measures(f.mem);
  ASSERT_EQ(iso.elements, f.bc.BC + 1);
  ASSERT_GT(iso.ern, 5000);  // the marks are there
  ASSERT_LT(iso.ec, iso.sc);

  EXPECT_EQ(analyse_profile(f.scan), 0);
  ASSERT_EQ(f.as.BC, f.bc.BC);
  EXPECT_EQ(f.ai.SC, iso.sc);
  EXPECT_EQ(f.ai.EC, iso.ec);
  EXPECT_FLOAT_EQ(f.ai.MODULATION, static_cast<float>(iso.ec) / static_cast<float>(iso.sc));
  EXPECT_FLOAT_EQ(f.ai.DEF, static_cast<float>(iso.ern) / static_cast<float>(iso.sc));
  EXPECT_NEAR(width_sum(f), static_cast<float>(f.mem.size()), 1e-2);

  // The turning-point non-uniformity agrees for marks with deep sides.
  general().newern = 1;
  ScanFixture g;
  install(g, p.sweep, C128, 10, 10);
  analyse_profile(g.scan);
  EXPECT_NEAR(g.ai.DEF, f.ai.DEF, 1e-3);
}

TEST(AnalyseProfile, GlobalThresholdEdgesWhenAsked) {
  DefaultSettings settings;
  const Profile p = blurred_with_marks();
  general().useglobth = 1;
  ScanFixture f;
  install(f, p.sweep, C128, 10, 10);
  analyse_profile(f.scan);
  ASSERT_EQ(f.as.BC, f.bc.BC);
  // Crossings of the global threshold, interpolated between samples.
  const std::vector<uint16_t>& s = f.mem;
  const double th = f.ai.TH;
  std::vector<double> crossings;
  for (size_t l = 1; l < s.size(); ++l)
    if ((s[l - 1] > th) != (s[l] > th))
      crossings.push_back(static_cast<double>(l - 1) + (th - s[l - 1]) / (s[l] - s[l - 1]));
  ASSERT_EQ(crossings.size(), static_cast<size_t>(f.bc.BC));
  double moved = 0;
  ScanFixture midway;
  general().useglobth = 0;
  install(midway, p.sweep, C128, 10, 10);
  analyse_profile(midway.scan);
  for (int b = 1; b < f.as.BC; ++b) {
    const auto expected = static_cast<float>(crossings[static_cast<size_t>(b)] - crossings[static_cast<size_t>(b - 1)]);
    EXPECT_NEAR(f.bip[b].WIDTH, expected, 1e-3) << "element " << b;
    moved += std::abs(midway.bip[b].WIDTH - f.bip[b].WIDTH);
  }
  EXPECT_GT(moved, 0.1);  // midway edges differ under blur
  // The last record still runs to the end of the profile.
  EXPECT_NEAR(f.bip[f.as.BC].WIDTH, static_cast<float>(s.size() - 0.5 - crossings.back()), 1e-2);
}

TEST(AnalyseProfile, NegativeImageGivesItsPositiveTwinsWidths) {
  DefaultSettings settings;
  synth::SweepOptions o;
  o.blur = synth::Blur::kGaussian;
  o.aperture = 0.5;
  const Profile p = synthesised(synth::Symbology::kCode128, "ABC123", o);
  ScanFixture positive, negative;
  install(positive, p.sweep, C128, 10, 10);
  install(negative, p.sweep, C128, 10, 10);
  for (uint16_t& v : negative.mem) v = static_cast<uint16_t>(58752 - v);
  negative.bc.FLAGS = BARCODE_LMDARK;
  analyse_profile(positive.scan);
  analyse_profile(negative.scan);
  ASSERT_EQ(negative.as.BC, positive.as.BC);
  for (int b = 0; b <= positive.as.BC; ++b)
    EXPECT_NEAR(negative.bip[b].WIDTH, positive.bip[b].WIDTH, 1e-3) << "element " << b;
  EXPECT_EQ(negative.ai.EC, positive.ai.EC);
}

// 16 bars and 15 spaces of 10 samples (dark 3000, light 55000); one space
// is only 4 samples wide and reaches 25000, below the global threshold.  The
// quiet zones fall off slightly away from the symbol.
struct NarrowSpaceProfile {
  std::vector<uint16_t> s;
  int32_t first = 0, last = 0;
  NarrowSpaceProfile() {
    for (int t = 0; t < 60; ++t) s.push_back(static_cast<uint16_t>(54400 + 10 * t));
    first = static_cast<int32_t>(s.size());
    for (int e = 0; e < 31; ++e) {
      const bool bar = e % 2 == 0;
      const bool narrow = e == 11;
      if (bar) last = static_cast<int32_t>(s.size());
      for (int t = 0; t < (narrow ? 4 : 10); ++t) s.push_back(bar ? 3000 : narrow ? 25000 : 55000);
    }
    for (int t = 0; t < 60; ++t) s.push_back(static_cast<uint16_t>(54990 - 10 * t));
  }
};

TEST(ThresholdSearch, NarrowSpaceBelowTheGlobalThresholdIsFound) {
  DefaultSettings settings;
  const NarrowSpaceProfile p;
  auto run = [&](ScanFixture& f) {
    f.set_profile(p.s, p.first, p.last);
    f.bc.SYMB = C128;
    f.bc.BC = 32;
    f.set_char_z({320, 320, 320});
    f.ts.LMAR.NOMINAL = f.ts.RMAR.NOMINAL = 10;
    return analyse_profile(f.scan);
  };
  {
    ScanFixture f;
    EXPECT_NE(run(f), 0);  // the global threshold missed elements: flagged anyway
    EXPECT_EQ(f.as.BC, 32);
    EXPECT_EQ(f.ai.TH, 14000);  // between the narrow space and the bars
    EXPECT_EQ(f.ai.SC, 52000);  // not recomputed
    EXPECT_EQ(threshold_candidates(f.an, 32, false, false), std::vector<uint16_t>{14000});
  }
  {
    general().varth = 0;
    ScanFixture f;
    EXPECT_NE(run(f), 0);
    EXPECT_EQ(f.as.BC, 30);
    EXPECT_EQ(f.ai.TH, 29000);
    general().varth = 1;
  }
  {
    general().minbars = 31;  // 30 found is below minbars: no search, no flag
    ScanFixture f;
    EXPECT_EQ(run(f), 0);
    EXPECT_EQ(f.as.BC, 30);
    EXPECT_EQ(f.ai.TH, 29000);
    EXPECT_TRUE(threshold_candidates(f.an, 30, false, false).empty());
  }
}

TEST(AnalyseProfile, SamplesAtTheThresholdNeverMakeEmptyElements) {
  DefaultSettings settings;
  auto block = [](std::vector<uint16_t>& s, int n, uint16_t v) { s.insert(s.end(), n, v); };
  // A space that dips to exactly the threshold and comes back, and a bar
  // that leaves through a run of threshold samples.
  std::vector<uint16_t> s;
  block(s, 40, 55000);
  const auto first = static_cast<int32_t>(s.size());
  block(s, 10, 3000);
  block(s, 3, 55000);
  block(s, 3, 29000);  // the threshold
  block(s, 3, 55000);
  block(s, 10, 3000);
  block(s, 3, 29000);
  block(s, 7, 55000);
  const auto last = static_cast<int32_t>(s.size());
  block(s, 10, 3000);
  block(s, 40, 55000);

  ScanFixture f;
  f.set_profile(s, first, last);
  f.bc.SYMB = C128;
  f.bc.BC = 6;
  f.set_char_z({100, 100, 100});
  f.ts.LMAR.NOMINAL = f.ts.RMAR.NOMINAL = 10;
  analyse_profile(f.scan);
  ASSERT_EQ(f.ai.TH, 29000);
  ASSERT_EQ(f.as.BC, 6);
  for (int b = 0; b <= f.as.BC; ++b) EXPECT_GT(f.bip[b].WIDTH, 1.0f) << "element " << b;
  EXPECT_NEAR(width_sum(f), static_cast<float>(s.size()), 1e-3);
}

TEST(AnalyseProfile, WithoutACrossingEdgeContrastAndModulationAreZero) {
  DefaultSettings settings;
  // Flat at what becomes the threshold: no element boundary at all.
  std::vector<uint16_t> flat(300, 30000);
  flat[150] = 30001;
  ScanFixture f;
  f.set_profile(flat, 100, 200);
  f.bc.SYMB = C39;
  f.bc.BC = 30;
  f.set_char_z({320, 320, 320});
  f.ts.LMAR.NOMINAL = f.ts.RMAR.NOMINAL = 10;
  analyse_profile(f.scan);
  EXPECT_EQ(f.as.BC, 0);
  EXPECT_EQ(f.ai.SC, 1);
  EXPECT_EQ(f.ai.EC, 0);
  EXPECT_EQ(f.ai.MODULATION, 0.0f);
  EXPECT_GT(f.bip[0].WIDTH, 290.0f);  // the one record spans the profile
  ANSIPARM_T g = graded(f.ai);
  EXPECT_EQ(g.EDGECONTRAST, 0);
  EXPECT_EQ(g.MODULATION, 0);

  // No character records and the bars at one sample: an empty measuring range.
  ScanFixture e;
  std::vector<uint16_t> bars(300, 55000);
  for (int t = 120; t < 180; t += 20) std::fill(bars.begin() + t, bars.begin() + t + 10, 3000);
  e.set_profile(bars, 150, 150);
  e.bc.SYMB = C39;
  e.bc.BC = 6;
  analyse_profile(e.scan);
  EXPECT_EQ(e.ai.RMIN, 65535);
  EXPECT_EQ(e.ai.RMAX, 0);
  EXPECT_EQ(e.ai.SC, 1);
  EXPECT_EQ(e.ai.EC, 0);
  EXPECT_EQ(e.ai.MODULATION, 0.0f);
  g = graded(e.ai);
  EXPECT_EQ(g.RMIN, 0);
  EXPECT_EQ(g.EDGECONTRAST, 0);
  EXPECT_EQ(g.MODULATION, 0);
  EXPECT_EQ(g.OVERALL, 0);
}

TEST(AnalyseProfile, QuietZonesRunningToTheProfilesEndsHaveNoEdge) {
  DefaultSettings settings;
  synth::SweepOptions o;
  o.print.quiet_before = 15;  // wider than the 10 nominal modules analysed
  o.print.quiet_after = 15;
  o.blur = synth::Blur::kBox;
  o.aperture = 0.2;
  const Profile p = synthesised(synth::Symbology::kCode128, "ABC123", o);
  ScanFixture f;
  install(f, p.sweep, C128, 10, 10);
  EXPECT_EQ(analyse_profile(f.scan), 0);
  ASSERT_EQ(f.as.BC, f.bc.BC);
  // Each quiet-zone record holds all its samples, not only the nominal 100.
  EXPECT_NEAR(f.bip[0].WIDTH, 150.0f, 0.05);
  EXPECT_NEAR(f.bip[f.as.BC].WIDTH, p.sweep.widths.back(), 0.05);
  EXPECT_EQ(f.bip[0].START, 0);
  EXPECT_EQ(f.ts.LMAR.VALIDITY, MARGIN_TIMEOUT);
  EXPECT_EQ(f.ts.RMAR.VALIDITY, MARGIN_TIMEOUT);
  EXPECT_NEAR(f.ts.LMAR.MODULES, 15.0f, 0.01);
}

TEST(AnalyseProfile, QuietZoneBoundedByAMarkEndsAtTheMark) {
  DefaultSettings settings;
  synth::SweepOptions o;
  o.blur = synth::Blur::kBox;
  o.aperture = 0.2;
  o.print.quiet_before = 20;
  const Profile p = synthesised(synth::Symbology::kCode128, "ABC123", o);
  ScanFixture f;
  install(f, p.sweep, C128, 10, 10);
  // A dark mark 12 modules before the first bar, 5 samples wide.
  const int32_t mark = f.an.FIRST_BAR_OFFSET - 120;
  std::fill(f.mem.begin() + mark - 5, f.mem.begin() + mark, uint16_t{3264});
  analyse_profile(f.scan);
  EXPECT_EQ(f.bip[0].START, mark);
  EXPECT_NEAR(f.bip[0].WIDTH, 120.0f, 0.05);
  EXPECT_EQ(f.ts.LMAR.VALIDITY, MARGIN_OK);
}

// A sweep that begins or ends within a sample of the outer bar leaves no
// sample of that quiet zone: the zone is an empty record (too small), the
// element count stays the decode's, and the inner elements and the contrast
// measures are those of the same symbol with its quiet zones.
TEST(AnalyseProfile, BarAtTheProfilesEndLeavesAnEmptyQuietZone) {
  DefaultSettings settings;
  synth::SweepOptions o;
  o.blur = synth::Blur::kBox;
  o.aperture = 0.2;
  const Profile whole = synthesised(synth::Symbology::kCode128, "ABC123", o);
  ScanFixture full;
  install(full, whole.sweep, C128, 10, 10);
  ASSERT_EQ(analyse_profile(full.scan), 0);
  for (bool leading : {true, false}) {
    SCOPED_TRACE(leading ? "leading" : "trailing");
    synth::SweepOptions cut = o;
    (leading ? cut.print.quiet_before : cut.print.quiet_after) = 0.04;
    const Profile p = synthesised(synth::Symbology::kCode128, "ABC123", cut);
    ScanFixture f;
    install(f, p.sweep, C128, 10, 10);
    ASSERT_EQ(f.bc.BC, full.bc.BC);
    EXPECT_EQ(analyse_profile(f.scan), 0);
    ASSERT_EQ(f.as.BC, f.bc.BC);
    const BARINFO_T& zone = f.bip[leading ? 0 : f.as.BC];
    EXPECT_EQ(zone.WIDTH, 0.0f);
    const MARGINFO_T& m = leading ? f.ts.LMAR : f.ts.RMAR;
    EXPECT_EQ(m.ACTUAL, 0);
    EXPECT_EQ(m.VALIDITY, MARGIN_BAD);
    for (int b = 2; b < f.as.BC - 1; ++b)
      EXPECT_NEAR(f.bip[b].WIDTH, full.bip[b].WIDTH, 1e-3) << "element " << b;
    EXPECT_EQ(f.ai.EC, full.ai.EC);
    EXPECT_EQ(f.ai.SC, full.ai.SC);
    EXPECT_FLOAT_EQ(f.ai.DEF, full.ai.DEF);
  }
}

// ---- turning-point non-uniformity ----

TEST(TurningPointErn, InnerExtremesWeightedByTheirShallowerSide) {
  const float weight = 0.075f;  // 4896 units
  const struct {
    std::vector<uint16_t> s;
    bool dark;
    uint16_t ern;
  } cases[] = {
      {{50000, 10000, 5000, 5000, 20000, 8000, 5000, 45000}, true, 15000},
      {{30000, 5000, 20000, 17000, 30000}, true, 9191},  // 15000 x 3000 / 4896
      {{5000, 10000, 8000, 9000, 3000}, true, 0},       // shoulders only
      {{10000, 50000, 40000, 52000, 10000}, false, 12000},
      {{30000, 5000, 5000, 30000}, true, 77},           // one turning point: kept
      {{}, true, 77},
  };
  for (const auto& c : cases)
    EXPECT_EQ(turning_point_ern(c.s.data(), static_cast<int32_t>(c.s.size()), c.dark, weight, 77),
              c.ern);
}

}  // namespace
}  // namespace gradex
