// A run of several scans in one verification: its profile filter is chosen
// by its first scan with a measured X dimension, and growing the slot count
// keeps the scans held.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/library.h"
#include "base/core_state.h"
#include "base/settings.h"
#include "gradex.h"
#include "support/decoder_test_support.h"
#include "support/process_state.h"
#include "symbologies/symbology.h"
#include "synth/synth.h"

namespace gradex {
namespace {

// Callbacks handed to gradex_init: every decode reports the one static reader, and keep_misscan
// answers 1 for every barcode; the run test expects the cut-short scan to be held as a scan all
// the same.
struct KeepingHost {
  static inline TNEWREADERINFO reader{};
  static TREADERINFOPTR decode(BARCODE_T*) { return &reader; }
  static int32_t analyse(char*) { return 0; }
  static int32_t average(int32_t) { return 0; }
  static int32_t keep_misscan(BARCODE_T*) { return 1; }
};

class RunTest : public ::testing::Test {
 protected:
  // Releasing first drops any library state left by an earlier test; the reader is filled before
  // gradex_init because decode hands its address to the library.
  void SetUp() override {
    release_library();
    testing::use_default_settings();
    KeepingHost::reader = testing::graded_reader();
    ASSERT_EQ(gradex_init(GRADEX_SOURCE_DIR "/gradex.ini", KeepingHost::decode,
                          KeepingHost::analyse, KeepingHost::average, KeepingHost::keep_misscan),
              0);
  }
  void TearDown() override { release_library(); }

  static synth::Runs code39() {
    return synth::two_width(synth::runs(synth::encode(synth::Symbology::kCode39, "SPOT39")), 3.0);
  }
  // One feed is one whole scan: the samples, then an empty call that ends the sweep, then
  // gradex_thaw, before gradex_data is read.
  static void feed(const synth::Runs& runs) {
    synth::SweepOptions o = testing::ideal_sweep();
    o.samples_per_module = 8;
    const std::vector<uint16_t> samples = synth::sweep(runs, o).u16();
    gradex_inwd(samples.data(), static_cast<int32_t>(samples.size()), 0, 1);
    gradex_inwd(nullptr, 0, 0, 1);
    gradex_thaw();
  }
  // The start of a Code 39 symbol that never completes.
  static synth::Runs cut_short(synth::Runs r) {
    // Code 39 spends ten widths on each character with its gap, so 25 widths keep the start
    // character, one data character and about half the next, with no stop pattern.
    r.widths.resize(25);
    return r;
  }
  static const SCANINFO_T& scan(int i) { return gradex_data()->SIP[i]; }
};

std::vector<uint16_t> profile_of(const SCANINFO_T& s) {
  return std::vector<uint16_t>(s.ANP->MEM, s.ANP->MEM + s.ANP->ANALOGUE_COUNT);
}

// A run of one scan first fixes the reference profile and aperture; the aperture must exceed the
// reader's resolution for the filter to show.
TEST_F(RunTest, FilterChosenByTheFirstScanWithAnXDimension) {
  const synth::Runs symbol = code39();
  gradex_scanupto(1);
  feed(symbol);
  ASSERT_EQ(gradex_data()->NUMSCANS, 1);
  const std::vector<uint16_t> alone = profile_of(scan(0));
  const uint16_t alone_aperture = gradex_data()->AVGE[0].APERTURE;
  ASSERT_GT(alone_aperture, KeepingHost::reader.RESOLUTION);

  gradex_clear();
  gradex_scanupto(3);
  // The cut-short scan is held with Z 0, so it cannot choose the filter; the whole scan after it
  // does, matching the lone run, and the held scan's profile is measured again under that filter.
  feed(cut_short(symbol));
  ASSERT_EQ(gradex_data()->NUMSCANS, 1);
  ASSERT_EQ(scan(0).COP->TIP->Z, 0);
  const std::vector<uint16_t> failed_unfiltered = profile_of(scan(0));
  feed(symbol);
  ASSERT_EQ(gradex_data()->NUMSCANS, 2);
  EXPECT_EQ(gradex_data()->AVGE[0].APERTURE, alone_aperture);
  EXPECT_EQ(profile_of(scan(1)), alone);
  EXPECT_NE(profile_of(scan(0)), failed_unfiltered);
}

TEST_F(RunTest, GrowingTheSlotCountKeepsTheScansHeld) {
  const synth::Runs symbol = code39();
  gradex_scanupto(2);
  feed(symbol);
  feed(symbol);
  ASSERT_EQ(gradex_data()->NUMSCANS, 2);
  const std::string text(reinterpret_cast<const char*>(scan(1).BCP->COOKED->TEXT),
                         scan(1).BCP->COOKED->LEN);
  const float overall = gradex_data()->AVGE[0].APP->OVERALL;
  ASSERT_EQ(overall, 4);

  // Growing from 2 to 12 slots leaves both held scans' text and grade in place, and the third feed
  // averages with them at grade 4.
  EXPECT_EQ(gradex_scanupto(12), 12);
  ASSERT_EQ(gradex_data()->NUMSCANS, 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(scan(i).BCP->COOKED->TEXT),
                          scan(i).BCP->COOKED->LEN),
              text);
    EXPECT_EQ(scan(i).COP->APP->OVERALL, 4);
  }
  feed(symbol);
  ASSERT_EQ(gradex_data()->NUMSCANS, 3);
  const ANSIPARM_T& g = *gradex_data()->AVGE[0].APP;
  EXPECT_EQ(g.DECODE, 4);
  EXPECT_EQ(g.OVERALL, 4);
  EXPECT_EQ(g.DECODABILITY, scan(2).COP->APP->DECODABILITY);
}

}  // namespace
}  // namespace gradex
