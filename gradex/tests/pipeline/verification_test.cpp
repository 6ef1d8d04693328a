// Whole verifications from reader samples: detection, decoding, analysis,
// grading and averaging through the public API, on zint symbols.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "api/library.h"
#include "base/core_state.h"
#include "base/settings.h"
#include "gradex.h"
#include "support/decoder_test_support.h"
#include "symbologies/symbology.h"
#include "synth/synth.h"

namespace gradex {
namespace {

using testing::EndToEndHost;

// Every test starts from a fresh graded capture in SetUp and releases the library in TearDown, so
// scans, averages and decode counts from one test never carry into the next.
class VerificationTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::start_graded_capture(); }
  void TearDown() override { release_library(); }

  // Feeds one sweep and ends it; answers whether a scan was accepted.
  bool sweep(synth::Symbology s, const std::string& data, synth::SweepOptions o) {
    // A failed encoding is reported but does not stop the sweep, which then runs on whatever runs
    // the symbol gives.
    synth::Symbol sym = synth::encode(s, data);
    EXPECT_TRUE(sym.ok()) << sym.error;
    synth::Runs runs = synth::runs(sym);
    const std::vector<uint16_t> samples = synth::sweep(runs, o).u16();
    // Acceptance is judged by the host's decode counter rising across this one feed, so the count
    // is taken before any samples go in.
    const int before = EndToEndHost::decodes;
    gradex_inwd(samples.data(), static_cast<int32_t>(samples.size()), 0, 1);
    // The empty call ends the sweep; the scan's results are read only after it and gradex_thaw.
    gradex_inwd(nullptr, 0, 0, 1);
    gradex_thaw();
    return EndToEndHost::decodes > before;
  }
  static synth::SweepOptions ideal() { return testing::ideal_sweep(); }
  // Reads the averaged grades of the first average slot, so it means something only once a sweep
  // has been accepted.
  const ANSIPARM_T& grades() const { return *gradex_data()->AVGE[0].APP; }
};

// The cooked text adds the check digit 7 to the twelve data digits, and every parameter, the
// decode grade included, must reach 4.
TEST_F(VerificationTest, IdealEan13GradesFourEverywhere) {
  ASSERT_TRUE(sweep(synth::Symbology::kEan13, "590123412345", ideal()));
  PSP psp = gradex_data();
  ASSERT_EQ(psp->NUMSCANS, 1);
  const SCANINFO_T& s = psp->SIP[0];
  EXPECT_EQ(s.BCP->SYMB, EAN);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.BCP->COOKED->TEXT), s.BCP->COOKED->LEN),
            "5901234123457");
  const ANSIPARM_T& g = grades();
  EXPECT_EQ(g.RMIN, 4);
  EXPECT_EQ(g.SYMBOLCONTRAST, 4);
  EXPECT_EQ(g.EDGECONTRAST, 4);
  EXPECT_EQ(g.MODULATION, 4);
  EXPECT_EQ(g.DEFECTS, 4);
  EXPECT_EQ(g.DECODABILITY, 4);
  EXPECT_EQ(g.DECODE, 4) << std::hex << s.BCP->ERRMASK;
  EXPECT_EQ(g.OVERALL, 4);
  EXPECT_EQ(s.ASP->STRU, 0);
}

// One defect: apply edits the ideal sweep options, given the symbol's runs, and lowered names the
// one grade that should fall below 4 while all the others stay at 4.
struct Degradation {
  const char* name;
  void (*apply)(synth::SweepOptions&, const synth::Runs&);
  float ANSIPARM_T::*lowered;  // the grade the defect belongs to
};

// A spot of the given depth over the middle of the symbol's widest space.
synth::Mark spot_in_widest_space(const synth::Runs& r, double depth) {
  // Positions run in modules from the sweep's start; the walk begins after the leading light, so
  // even indices are bars and odd ones spaces, and on a tie the first widest space is kept.
  double at = r.light_before, best_at = 0, best = 0;
  for (size_t i = 0; i < r.widths.size(); ++i) {
    if (i % 2 == 1 && r.widths[i] > best) {
      best = r.widths[i];
      best_at = at;
    }
    at += r.widths[i];
  }
  // The spot starts a quarter of the way into the space and spans half of it, so it sits centred:
  // a 4-module space starting at 20 gets a spot from 21, 2 modules wide.
  return {synth::Mark::kSpot, best_at + best / 4, best / 2, depth};
}

std::string describe(const ANSIPARM_T& g) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "RMIN %.2f SC %.2f EC %.2f MOD %.2f DEC %.2f DEF %.2f DECODE %.2f",
                g.RMIN, g.SYMBOLCONTRAST, g.EDGECONTRAST, g.MODULATION, g.DECODABILITY,
                g.DEFECTS, g.DECODE);
  return buf;
}

TEST_F(VerificationTest, EachDefectLowersItsOwnGrade) {
  const Degradation cases[] = {
      {"low contrast",
       [](synth::SweepOptions& o, const synth::Runs&) {
         // 65280 is full scale (255 × 256); light 26112 and dark 9792 leave a difference of 16320,
         // a quarter of full scale, with no other change to the sweep.
         o.light = 0.40 * 65280;
         o.dark = 0.15 * 65280;
       },
       &ANSIPARM_T::SYMBOLCONTRAST},
      {"spot in the widest space",
       [](synth::SweepOptions& o, const synth::Runs& r) {
         o.marks = {spot_in_widest_space(r, 0.45)};
       },
       &ANSIPARM_T::DEFECTS},
      {"missing quiet zone",
       [](synth::SweepOptions& o, const synth::Runs&) { o.print.quiet_before = 3; },
       &ANSIPARM_T::DECODE},
  };
  for (const Degradation& c : cases) {
    SCOPED_TRACE(c.name);
    synth::SweepOptions o = ideal();
    // The runs come from a fresh encoding of the same data that sweep encodes again, so the spot
    // lands where the swept symbol has its widest space.
    c.apply(o, synth::runs(synth::encode(synth::Symbology::kEan13, "590123412345")));
    ASSERT_TRUE(sweep(synth::Symbology::kEan13, "590123412345", o));
    const ANSIPARM_T& g = grades();
    EXPECT_LT(g.*c.lowered, 4) << describe(g);
    EXPECT_LT(g.OVERALL, 4);
    const float ANSIPARM_T::*measures[] = {&ANSIPARM_T::RMIN, &ANSIPARM_T::SYMBOLCONTRAST,
                                           &ANSIPARM_T::EDGECONTRAST, &ANSIPARM_T::MODULATION,
                                           &ANSIPARM_T::DECODABILITY, &ANSIPARM_T::DEFECTS,
                                           &ANSIPARM_T::DECODE};
    // OVERALL is left out here since it is expected below 4 above.
    for (auto m : measures) {
      if (m != c.lowered) {
        EXPECT_EQ(g.*m, 4) << describe(g);
      }
    }
  }
}

TEST_F(VerificationTest, ReversedSweepGivesTheSameWidthsAndGrades) {
  ASSERT_TRUE(sweep(synth::Symbology::kCode128, "Code128", ideal()));
  const SCANINFO_T& s = gradex_data()->SIP[0];
  // The forward widths are copied out because s stays bound to slot 0, which after the second
  // sweep holds the reversed scan; BARS holds BC + 1 entries.
  const std::vector<uint16_t> forward(s.BCP->BARS, s.BCP->BARS + s.BCP->BC + 1);
  const ANSIPARM_T forward_grades = grades();
  synth::SweepOptions o = ideal();
  o.reversed = true;
  ASSERT_TRUE(sweep(synth::Symbology::kCode128, "Code128", o));
  ASSERT_EQ(s.BCP->BC + 1u, forward.size());
  EXPECT_TRUE(s.BCP->FLAGS & BARCODE_REVERSED);
  // Inner elements agree within one sample (32 timer units); the quiet
  // zones depend on where the sweep starts.
  for (size_t i = 1; i + 1 < forward.size(); ++i)
    EXPECT_NEAR(s.BCP->BARS[i], forward[i], 32) << i;
  // Direction must not change the overall grade, and the forward grade must itself be 4.
  EXPECT_EQ(grades().OVERALL, forward_grades.OVERALL);
  EXPECT_EQ(forward_grades.OVERALL, 4) << describe(forward_grades);
}

// With a run of three, identical scans accumulate as one unique symbol; a different symbol then
// starts a new run in slot 0 with a single scan.
TEST_F(VerificationTest, RunOfThreeScansRestartsInSlotZero) {
  ASSERT_EQ(gradex_scanupto(3), 3);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(sweep(synth::Symbology::kEan8, "9638507", ideal()));
  PSP psp = gradex_data();
  EXPECT_EQ(psp->NUMSCANS, 3);
  EXPECT_EQ(psp->NOUNIQUE, 1);
  EXPECT_EQ(grades().OVERALL, 4) << describe(grades());
  // A positive averaged aperture shows the run of three was averaged.
  const uint16_t aperture = psp->AVGE[0].APERTURE;
  EXPECT_GT(aperture, 0);
  ASSERT_TRUE(sweep(synth::Symbology::kUpcA, "03600029145", ideal()));
  EXPECT_EQ(psp->NUMSCANS, 1);
  EXPECT_EQ(psp->NOUNIQUE, 1);  // the new symbol starts the run alone
  // For 03600029145 the UPC check digit works out as 2 (3 × 14 + 16 = 58, next ten 60), so index
  // 12 holds the check as the last of a 13-character text.
  EXPECT_EQ(psp->SIP[0].BCP->COOKED->TEXT[12], '2');
  EXPECT_EQ(grades().OVERALL, 4) << describe(grades());
}

}  // namespace
}  // namespace gradex
