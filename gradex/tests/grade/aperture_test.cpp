// Reference aperture, filter length, effective aperture and the profile filter.
#include "grade/aperture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "base/settings.h"
#include "support/grading_fixture.h"

namespace gradex {
namespace {

using testing::DefaultSettings;
using testing::ScanFixture;

// Builds a reader record with only the resolution and the sample pitch set; every other field is
// value-initialised to zero, and these tests need only those two fields.
TNEWREADERINFO reader(uint16_t resolution, int32_t sample_size_nm) {
  TNEWREADERINFO r{};
  r.RESOLUTION = resolution;
  r.SIZEOFSAMPLE = sample_size_nm;
  return r;
}

// The pairs sit on either side of each band edge, for example 99.99 gives 0 and 100 gives 75.
// Negative X and NaN are both expected to give 0, so an unusable X maps to no aperture.
TEST(ApertureForX, BandsChangeAtEachXBoundary) {
  const struct {
    float x;
    uint16_t aperture;
  } cases[] = {{-5, 0},    {0, 0},       {99.99f, 0},  {100, 75},  {179.99f, 75},
               {180, 125}, {329.99f, 125}, {330, 250}, {634.99f, 250}, {635, 500},
               {5000, 500}, {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (const auto& c : cases) EXPECT_EQ(aperture_for_x(c.x), c.aperture) << "X " << c.x;
}

// The scan's X dimension is Z x UNITSIZE x 0.001; with UNITSIZE 1000 it is Z.
struct ReferenceCase {
  SYMB_E symb;
  float x;
  bool genspec;
  bool wide;
  // Decoded data handed to set_text. The ITF cases depend on its length (14 against 12
  // characters), and the GS1 cases use data that begins with byte 0x80.
  std::vector<uint8_t> text;
  uint16_t aperture;
};

// The settings object covers the whole test because each case writes genspec and wide_aperture
// into the shared general() settings.
TEST(ReferenceAperture, FollowsSymbologyApplicationAndX) {
  DefaultSettings settings;
  const std::vector<uint8_t> itf14(14, '1');
  const std::vector<uint8_t> gs1{0x80, '0', '1'};
  // With genspec and 14-digit ITF, 170 gives 150 but 165 gives 75. Without genspec, or with 12
  // digits, 170 gives 75. EAN with the wide switch on moves from 150 to 250 between 494.5 and 495.
  const ReferenceCase cases[] = {
      {EAN, 300, true, false, {}, 150},
      {EAN, 0, true, false, {}, 150},
      {EAN, 494.5f, true, true, {}, 150},
      {EAN, 495, true, true, {}, 250},
      {EAN, 600, true, false, {}, 150},  // wide-aperture switch off
      {C39, 0, true, false, {}, 0},
      {C39, 250, true, false, {}, 125},
      {CBAR, 700, true, false, {}, 500},
      {C93, 150, true, false, {}, 75},
      {ITF, 500, true, false, itf14, 250},
      {ITF, 500, false, false, itf14, 250},
      {ITF, 170, true, false, itf14, 150},
      {ITF, 170, false, false, itf14, 75},
      {ITF, 165, true, false, itf14, 75},
      {ITF, 640, true, false, itf14, 500},
      {ITF, 170, true, false, std::vector<uint8_t>(12, '1'), 75},
      {C128, 494.5f, true, false, gs1, 250},
      {C128, 494.4f, true, false, gs1, 150},
      {C128, 165, true, false, gs1, 75},
      {C128, 494.5f, false, false, gs1, 250},  // plain Code 128: aperture_for_x
      {C128, 300, false, false, gs1, 125},
      {RSS, 494.5f, true, false, {}, 150},
      {RSS, 494.6f, true, false, {}, 250},
      {RSS, 165, true, false, {}, 75},
      {RSS, 99, true, false, {}, 0},
      {MSI, 0, true, false, {}, 200},
      {NOSYMB, 300, true, false, {}, 0},
  };
  for (const auto& c : cases) {
    // A fresh fixture per case keeps the text and flags of one case from reaching the next;
    // UNITSIZE 1000 makes the X dimension equal to Z.
    ScanFixture f;
    f.bc.SYMB = c.symb;
    f.set_text(c.text);
    f.ti.Z = c.x;
    f.co.UNITSIZE = 1000.0f;
    general().genspec = c.genspec;
    general().wide_aperture = c.wide;
    EXPECT_EQ(reference_aperture(library_symbologies(), f.co), c.aperture)
        << "symbology " << c.symb << " X " << c.x << " genspec " << c.genspec;
  }
}

// For the reader without a list, the taps are the target's excess over the resolution divided by
// the pitch, rounded up, plus one: 125 at resolution 50 and 10 µm gives ceil(75 / 10) + 1 = 9. For
// 1000 that would give 96, which is capped at 32.
TEST(FilterLength, ReaderListsAndPitch) {
  DefaultSettings settings;
  const struct {
    uint16_t res;
    int32_t pitch_nm;
    float target;
    int32_t taps;
  } cases[] = {
      {100, 25000, 150, 3}, {100, 25000, 250, 7},  {100, 25000, 140, 3},
      {100, 25000, 100, 1}, {100, 25000, 50, 1},   {100, 25000, 550, 18},
      {150, 25000, 333, 3}, {150, 25000, 334, 4},  {200, 25000, 250, 2},
      {125, 25000, 500, 5}, {75, 25000, 281.25f, 8},
      {50, 10000, 125, 9},                        // no list: ceil(75 / 10) + 1
      {50, 10000, 40, 1},                         // below the reader's own
      {50, 10000, 1000, 32},                      // never more than the table
      {100, 0, 600, 1},                           // no sample size: no filter
      {50, -5, 125, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(filter_length(reader(c.res, c.pitch_nm), c.target), c.taps)
        << "res " << c.res << " target " << c.target;
}

TEST(FilterLength, InvalidInputsGiveTheNearestValidFilter) {
  DefaultSettings settings;
  // A pitch below one micrometre beyond the list: the exact pitch is used.
  EXPECT_EQ(filter_length(reader(200, 500), 501), 7);  // 4 + ceil(1 / 0.5) + 1
  EXPECT_EQ(filter_length(reader(200, 500), 600), 32);
  EXPECT_EQ(filter_length(reader(200, 900), 500.5f), 6);  // 4 + ceil(0.5 / 0.9) + 1
  // NaN falls to the single tap and infinity to the 32-tap cap, for readers both with and without
  // a list.
  EXPECT_EQ(filter_length(reader(100, 25000), std::numeric_limits<float>::quiet_NaN()), 1);
  EXPECT_EQ(filter_length(reader(50, 10000), std::numeric_limits<float>::quiet_NaN()), 1);
  EXPECT_EQ(filter_length(reader(100, 25000), std::numeric_limits<float>::infinity()), 32);
  EXPECT_EQ(filter_length(reader(50, 10000), std::numeric_limits<float>::infinity()), 32);
  EXPECT_EQ(filter_length(reader(100, 25000), 0), 1);  // an aperture never set
  // An nfilt setting overrides the computed length whatever the target, but is still capped at 32.
  general().nfilt = 5;
  EXPECT_EQ(filter_length(reader(100, 25000), 500), 5);
  general().nfilt = 40;
  EXPECT_EQ(filter_length(reader(100, 25000), 150), 32);
}

// Arguments are resolution, pitch in micrometres and taps. A tap count of 1 or less returns the
// resolution unchanged.
TEST(EffectiveAperture, ListEntriesBeyondAndFormula) {
  EXPECT_FLOAT_EQ(effective_aperture(100, 25, 3), 150);
  EXPECT_FLOAT_EQ(effective_aperture(100, 25, 18), 575);  // (18 - 15) x 25 + 500
  EXPECT_FLOAT_EQ(effective_aperture(150, 25, 3), 333);
  EXPECT_FLOAT_EQ(effective_aperture(100, 25, 0), 100);
  EXPECT_NEAR(effective_aperture(50, 10, 9), 40.0f / 3 + 90, 1e-4);
  // Truncation to uint16 turns 103.33 into 103; the RunFilter tests rely on this stored value.
  EXPECT_EQ(static_cast<uint16_t>(effective_aperture(50, 10, 9)), 103);
  EXPECT_FLOAT_EQ(effective_aperture(50, 10, 1), 50);
  EXPECT_FLOAT_EQ(effective_aperture(50, 10, -3), 50);
}

// Loads the samples as the fixture's profile, filters it in place and returns the fixture's sample
// buffer.
std::vector<uint16_t> filtered(std::vector<uint16_t> samples, int32_t n) {
  ScanFixture f;
  f.set_profile(std::move(samples), 0, 0);
  filter_profile(f.an, kFilterCoefficients.data(), n);
  return f.mem;
}

TEST(FilterProfile, MeanCentredOnEachSample) {
  // With even n the window holds n + 1 samples with half-weight ends, and the ends repeat beyond
  // the profile. Sample 2 here gives (10 + (10 + 40) / 2) / 2 = 17 after truncation.
  EXPECT_EQ(filtered({10, 10, 10, 40}, 2), (std::vector<uint16_t>{10, 10, 17, 32}));
  EXPECT_EQ(filtered({0, 90, 90, 90, 0}, 3), (std::vector<uint16_t>{30, 60, 90, 60, 30}));
  EXPECT_EQ(filtered({0, 0, 0, 80, 80, 80}, 4), (std::vector<uint16_t>{0, 10, 30, 50, 70, 80}));
  EXPECT_EQ(filtered({10, 10, 10, 40}, 1), (std::vector<uint16_t>{10, 10, 10, 40}));
  // Full-scale samples do not overflow the sum.
  EXPECT_EQ(filtered(std::vector<uint16_t>(40, 65535), 32), std::vector<uint16_t>(40, 65535));
}

// At sample 20 with 32 taps, the window covers 5..35 plus the half-weight ends 4 and 36. That
// gives (16 × 3200 + 3200 / 2) / 32 = 1650, and asking for 40 taps gives the same result.
TEST(FilterProfile, NeverMoreThanTheTableOfTaps) {
  std::vector<uint16_t> step(40, 0);
  for (size_t i = 20; i < step.size(); ++i) step[i] = 3200;
  EXPECT_EQ(filtered(step, 40), filtered(step, 32));
  EXPECT_EQ(filtered(step, 32)[20], 1650);
}

TEST(FilterProfile, StaysInsideTheProfilesSamples) {
  ScanFixture f;
  f.set_profile({5, 7, 9}, 0, 0);
  // The last output, (9 + (7 + 9) / 2) / 2 = 8, shows that the end sample of the real buffer is
  // the one repeated.
  f.an.ANALOGUE_COUNT = 100;  // more than the buffer holds
  filter_profile(f.an, kFilterCoefficients.data(), 2);
  EXPECT_EQ(f.mem, (std::vector<uint16_t>{5, 7, 8}));
}

// Every later scan of a run filters with the tap count the first one chose,
// whatever the aperture truncated into the verification would give again.
TEST(RunFilter, FollowOnScansUseTheFirstScansTapCount) {
  const TNEWREADERINFO readers[] = {reader(100, 25000), reader(75, 25000), reader(125, 25000),
                                    reader(200, 25000), reader(150, 25000), reader(50, 10000),
                                    reader(60, 7000),  reader(100, 800)};
  DefaultSettings settings;
  for (const auto& r : readers) {
    for (int target = 0; target <= 700; ++target) {
      // A fresh RunFilter for each target, so the first call never follows an earlier run.
      RunFilter run;
      uint16_t run_aperture = 0;
      // With follow_on false the call acts as the run's first scan: it picks taps from the target
      // and writes the run's aperture.
      const int32_t first =
          run_filter_taps(run, r, static_cast<uint16_t>(target), false, run_aperture);
      EXPECT_EQ(first, filter_length(r, static_cast<float>(target)));
      ASSERT_GE(first, 1);
      ASSERT_LE(first, 32);
      // Later scans pass apertures of their own, but each must get the first scan's tap count and
      // leave run_aperture unchanged.
      for (uint16_t own : {uint16_t{0}, uint16_t{150}, uint16_t{500}}) {
        uint16_t later = run_aperture;
        EXPECT_EQ(run_filter_taps(run, r, own, true, later), first)
            << "resolution " << r.RESOLUTION << " target " << target;
        EXPECT_EQ(later, run_aperture);
      }
    }
  }
}

TEST(RunFilter, StoresTheTruncatedEffectiveAperture) {
  DefaultSettings settings;
  RunFilter run;
  uint16_t run_aperture = 0;
  // Target 125 gives 9 taps, whose effective aperture of 103.33 is stored truncated as 103.
  // Recomputing from 103 would give ceil(53 / 10) + 1 = 7, which is why follow-on scans must reuse
  // the tap count.
  EXPECT_EQ(run_filter_taps(run, reader(50, 10000), 125, false, run_aperture), 9);
  EXPECT_EQ(run_aperture, 103);
  // The 103 micrometres alone would ask for 7 taps.
  EXPECT_EQ(filter_length(reader(50, 10000), 103), 7);
  EXPECT_EQ(run_filter_taps(run, reader(50, 10000), 0, true, run_aperture), 9);
}

TEST(RunFilter, ReaderWithoutSampleSizeGetsItsResolutionAndNoFilter) {
  DefaultSettings settings;
  RunFilter run;
  for (bool follow_on : {false, true}) {
    uint16_t run_aperture = 7;
    // A zero sample size gives one tap and sets the run aperture to the resolution, on a first
    // scan and on a follow-on alike.
    EXPECT_EQ(run_filter_taps(run, reader(125, 0), 250, follow_on, run_aperture), 1);
    EXPECT_EQ(run_aperture, 125);
  }
}

TEST(RunFilter, FollowOnOfAnUnknownRunFallsBackToItsAperture) {
  DefaultSettings settings;
  RunFilter run;
  uint16_t run_aperture = 250;
  // No first scan is recorded, so the follow-on takes taps from the 250 passed in, which gives 7
  // as in the filter-length table, and keeps that aperture.
  EXPECT_EQ(run_filter_taps(run, reader(100, 25000), 150, true, run_aperture), 7);
  EXPECT_EQ(run_aperture, 250);
}

}  // namespace
}  // namespace gradex
