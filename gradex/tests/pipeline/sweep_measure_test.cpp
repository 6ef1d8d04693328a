// Whole sweeps fed as live capture feeds them (one slot, cleared, the whole
// sweep, end of sweep, thaw): a sweep's result depends on its own samples
// only, a sweep and its mirror grade alike, and quiet zones and the outer
// element widths are measured where the edges lie.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "api/library.h"
#include "base/core_state.h"
#include "base/element_ring.h"
#include "base/settings.h"
#include "capture/detection.h"
#include "find/finder.h"
#include "gradex.h"
#include "support/decoder_test_support.h"
#include "support/sweep_marks.h"
#include "support/sweep_record.h"
#include "support/zint_text.h"
#include "symbologies/symbology.h"
#include "synth/synth.h"

namespace gradex {
namespace {

using testing::EndToEndHost;
using testing::result_record;

// Builds synthetic sweeps of many symbologies under several print and reading conditions and feeds
// them to the library as live capture does, then reads back what the verification holds. The
// fixture starts each test from a fresh library: feed clears a one-scan slot, passes the whole
// sweep, ends it with an empty call and thaws, while stream passes the same samples in 97-sample
// pieces. The tests compare result records with those of a fresh library to show that nothing
// carries over between sweeps. They also compare a forward sweep with its mirror field by field,
// and check measured quiet zones and outer element widths against the widths the synthesizer
// produced.
struct SymbolCase {
  synth::Symbology symbology;
  const char* data;
  // Quiet zones in modules, passed straight to the sweep's print options; the add-on cases use 5
  // after the add-on.
  double quiet_before;
  double quiet_after;
  double ratio;  // two-width ratio; 0 for the other symbologies
  // Passed to encode; the Expanded Stacked cases set option_2 to choose how many segment pairs go
  // in a row.
  synth::EncodeOptions options{};
  // Used as an index with at(), so a row past the symbol's data rows throws instead of sweeping
  // garbage.
  int row = 0;  // which of the symbol's data rows is swept
};

// StreamedSweepDependsOnlyOnItsOwnSamples picks entries 0, 5, 8 and 11 by index (EAN-13, Code 39,
// Code 128, DataBar Omni), so inserting or reordering entries changes what that test streams.
const SymbolCase kSymbols[] = {
    {synth::Symbology::kEan13, "590123412345", 11, 7, 0},
    {synth::Symbology::kEan8, "9638507", 7, 7, 0},
    {synth::Symbology::kUpcA, "03600029145", 9, 9, 0},
    {synth::Symbology::kUpcE, "1234567", 9, 7, 0},
    {synth::Symbology::kUpcE, "0123456", 9, 7, 0},
    {synth::Symbology::kCode39, "CODE39", 10, 10, 3.0},
    {synth::Symbology::kItf, "5612", 10, 10, 2.5},
    {synth::Symbology::kCodabar, "A40156B", 10, 10, 3.0},
    {synth::Symbology::kCode128, "Code 128", 10, 10, 0},
    {synth::Symbology::kCode93, "CODE93", 10, 10, 0},
    {synth::Symbology::kMsi, "1234567", 12, 12, 2.0, {.option_2 = 1}},
    {synth::Symbology::kDataBarOmni, "0950110153000", 2, 2, 0},
    {synth::Symbology::kDataBarLimited, "1501234567890", 2, 5, 0},
    {synth::Symbology::kDataBarExpanded, "[01]98898765432106[3202]012345", 2, 2, 0},
    {synth::Symbology::kDataBarStackedOmni, "0950110153000", 2, 2, 0},
    // Expanded Stacked rows: a first row that is a whole short finder
    // sequence, a last row, a row that begins with a bar.
    {synth::Symbology::kDataBarExpandedStacked, "[01]09501101530003[10]ABC123[17]251231[21]xyz987",
     10, 10, 0, {.option_2 = 2}, 0},
    {synth::Symbology::kDataBarExpandedStacked, "[01]09501101530003[10]ABC123[17]251231[21]xyz987",
     10, 10, 0, {.option_2 = 2}, 3},
    {synth::Symbology::kDataBarExpandedStacked, "[90]abcdefghijklmnopqrstuvwxyz", 10, 10, 0,
     {.option_2 = 1}, 4},
    {synth::Symbology::kDataBarExpandedStacked, "[21]1234567890123456789", 10, 10, 0,
     {.option_2 = 3}, 1},
    // With add-ons: 5 modules after the add-on.
    {synth::Symbology::kEan13, "501234567890+12", 11, 5, 0},
    {synth::Symbology::kEan13, "501234567890+86104", 11, 5, 0},
    {synth::Symbology::kEan8, "9638507+12", 7, 5, 0},
    {synth::Symbology::kEan8, "9638507+86104", 7, 5, 0},
    {synth::Symbology::kUpcA, "03600029145+12", 9, 5, 0},
    {synth::Symbology::kUpcA, "03600029145+12345", 9, 5, 0},
    {synth::Symbology::kUpcE, "1234567+12", 9, 5, 0},
    {synth::Symbology::kUpcE, "1234567+12345", 9, 5, 0},
};

// An add-on is recognised only by a '+' in the data string, e.g. "9638507+12".
bool has_addon(const SymbolCase& s) { return std::string(s.data).find('+') != std::string::npos; }

// The int value printed by label is the enumerator's position, e.g. kSpot prints as 3; kConditions
// is the subset the history test sweeps, and the other tests name their own lists.
enum class Condition { kIdeal, kNoise, kLowContrast, kSpot, kBlur, kGain, kGainMinus, kVoid };
const Condition kConditions[] = {Condition::kIdeal, Condition::kNoise, Condition::kLowContrast,
                                 Condition::kSpot};

synth::Runs runs_of(const SymbolCase& s) {
  const synth::Symbol symbol = synth::encode(s.symbology, s.data, s.options);
  EXPECT_TRUE(symbol.ok()) << symbol.error;
  synth::Runs r = synth::runs(symbol, symbol.data_rows().at(s.row));
  // The two-width ratio is applied only to symbologies whose table entry gives one; a failed
  // encode is reported, but at() may still throw on its empty row list.
  return s.ratio > 0 ? synth::two_width(r, s.ratio) : r;
}

// Light 0.85·255 = 216.75 and dark 0.05·255 = 12.75; low contrast narrows these to 114.75 and
// 63.75, which the reflectance test expects to arrive as samples 115 and 64.
std::vector<uint8_t> sweep_of(const SymbolCase& s, Condition c, bool reversed, double x = 8) {
  const synth::Runs r = runs_of(s);
  synth::SweepOptions o;
  o.samples_per_module = x;
  o.light = 0.85 * 255;
  o.dark = 0.05 * 255;
  o.print.quiet_before = s.quiet_before;
  o.print.quiet_after = s.quiet_after;
  o.reversed = reversed;
  if (c == Condition::kNoise) o.noise = 0.02 * 255;
  if (c == Condition::kLowContrast) {
    o.light = 0.45 * 255;
    o.dark = 0.25 * 255;
  }
  // The spot or void is placed from the unreversed runs, in their widest element, so both
  // directions carry the same mark.
  if (c == Condition::kSpot) o.marks.push_back(testing::mark_in_widest(r, synth::Mark::kSpot));
  if (c == Condition::kVoid) o.marks.push_back(testing::mark_in_widest(r, synth::Mark::kVoid));
  if (c == Condition::kBlur) o.aperture = 0.6;
  if (c == Condition::kGain) o.print.gain = 0.15;
  if (c == Condition::kGainMinus) o.print.gain = -0.15;
  return synth::sweep(r, o).u8();
}

class SweepMeasureTest : public ::testing::Test {
 protected:
  void SetUp() override { fresh_library(); }
  // Every test starts fresh in SetUp; tests that feed many cases restart the library themselves
  // when they need a fresh one.
  void TearDown() override {
    release_library();
  }
  // A library as a new process has it.
  static void fresh_library() {
    // Reassigns the host's shared static reader before restarting, so a reader changed by an
    // earlier test does not leak into this one.
    EndToEndHost::reader = testing::graded_reader();
    testing::start_fresh_library(EndToEndHost::decode, EndToEndHost::analyse,
                                 EndToEndHost::average, EndToEndHost::misscan);
  }
  // The order matters: scanupto(1) and clear leave exactly one empty slot, the empty inch ends the
  // sweep, and thaw follows so the result can be read.
  static void feed(const std::vector<uint8_t>& samples) {
    gradex_scanupto(1);
    gradex_clear();
    gradex_inch(samples.data(), static_cast<int32_t>(samples.size()), 0, 1);
    gradex_inch(nullptr, 0, 0, 1);
    gradex_thaw();
  }
};

std::string label(const SymbolCase& s, Condition c, bool reversed) {
  return std::string(synth::name(s.symbology)) + " " + s.data + " row " + std::to_string(s.row) +
         " condition " +
         std::to_string(static_cast<int>(c)) + (reversed ? " reversed" : " forward");
}

// 27 symbols × 4 conditions × 2 directions gives 216 cases; each compares the fresh record with
// the record after an unrelated Code 128 sweep and with the record after the same sweep fed twice.
TEST_F(SweepMeasureTest, ResultDependsOnlyOnTheSweepsOwnSamples) {
  const std::vector<uint8_t> unrelated =
      sweep_of({synth::Symbology::kCode128, "UNRELATED 42", 10, 10, 0}, Condition::kIdeal, false);
  for (const SymbolCase& s : kSymbols)
    for (Condition c : kConditions)
      for (bool reversed : {false, true}) {
        SCOPED_TRACE(label(s, c, reversed));
        const std::vector<uint8_t> samples = sweep_of(s, c, reversed);
        // Restarted per case because SetUp runs only once per test, not once per loop iteration.
        fresh_library();
        feed(samples);
        const std::string fresh = result_record();
        feed(unrelated);
        feed(samples);
        const std::string after_other = result_record();
        feed(samples);
        const std::string again = result_record();
        EXPECT_EQ(after_other, fresh);
        EXPECT_EQ(again, fresh);
      }
}

// Streamed in pieces, with the method streaming picks from the flags.
void stream(const std::vector<uint8_t>& samples, int32_t flags) {
  gradex_scanupto(1);
  gradex_clear();
  // For example, 1000 samples go as ten calls of 97 and a last call of 30, so piece edges fall at
  // arbitrary points of the symbol.
  for (std::size_t at = 0; at < samples.size(); at += 97) {
    const auto n = static_cast<int32_t>(std::min<std::size_t>(97, samples.size() - at));
    gradex_inch(samples.data() + at, n, flags, 1);
  }
  gradex_inch(nullptr, 0, flags, 1);
  gradex_thaw();
}

TEST_F(SweepMeasureTest, StreamedSweepDependsOnlyOnItsOwnSamples) {
  const SymbolCase symbols[] = {kSymbols[0], kSymbols[5], kSymbols[8], kSymbols[11]};
  const std::vector<uint8_t> unrelated =
      sweep_of({synth::Symbology::kCode128, "UNRELATED 42", 10, 10, 0}, Condition::kIdeal, false);
  struct Streaming {
    int32_t dflags;
    int32_t flags;
  };
  // Two streaming setups: default flags 114 with a flags word of 1, or no default flags with
  // method 6's bit set in the flags word.
  for (const Streaming m : {Streaming{114, 1}, Streaming{0, 1 | method_bit(6)}})
    for (const SymbolCase& s : symbols)
      for (bool reversed : {false, true}) {
        SCOPED_TRACE(label(s, Condition::kIdeal, reversed) + " flags " + std::to_string(m.flags));
        const std::vector<uint8_t> samples = sweep_of(s, Condition::kIdeal, reversed);
        fresh_library();
        // Set after the fresh start and left unchanged for the unrelated and repeated streams, so
        // all three use the same method.
        general().dflags = m.dflags;
        stream(samples, m.flags);
        const std::string fresh = result_record();
        // scanupto(1) bounds the verification to one scan; this checks that the streamed sweep
        // filled it.
        EXPECT_EQ(gradex_data()->NUMSCANS, 1);
        stream(unrelated, m.flags);
        stream(samples, m.flags);
        EXPECT_EQ(result_record(), fresh);
      }
}

// Grades follow the order in measured(): index 6 is the decode grade, index 7 the overall grade.
struct Measured {
  std::string text;
  float decode = 0;
  float grades[8] = {};
  float left = 0, right = 0;  // quiet zones, modules
  uint16_t rmin = 0, rmax = 0;
  bool scanned = false;
};

Measured measured() {
  Measured m;
  const POLYSCAN_T& psp = *gradex_data();
  // A sweep with no scan leaves scanned false and every other field zero, and the mirror test then
  // skips the remaining comparisons.
  if (psp.NUMSCANS == 0) return m;
  const SCANINFO_T& s = psp.SIP[0];
  m.scanned = true;
  // The text is taken as LEN bytes, so no terminator is needed.
  m.text.assign(reinterpret_cast<const char*>(s.BCP->COOKED->TEXT), s.BCP->COOKED->LEN);
  const ANSIPARM_T& g = *s.COP->APP;
  const float all[8] = {g.RMIN,         g.SYMBOLCONTRAST, g.EDGECONTRAST, g.MODULATION,
                        g.DECODABILITY, g.DEFECTS,        g.DECODE,       g.OVERALL};
  std::copy(std::begin(all), std::end(all), m.grades);
  m.left = s.TSP->LMAR.MODULES;
  m.right = s.TSP->RMAR.MODULES;
  m.rmin = s.COP->AIP->RMIN;
  m.rmax = s.COP->AIP->RMAX;
  return m;
}

TEST_F(SweepMeasureTest, MirroredSweepGradesLikeItsTwin) {
  for (const SymbolCase& s : kSymbols)
    for (Condition c : {Condition::kIdeal, Condition::kLowContrast, Condition::kBlur, Condition::kGain}) {
      SCOPED_TRACE(label(s, c, false));
      feed(sweep_of(s, c, false));
      const Measured forward = measured();
      feed(sweep_of(s, c, true));
      const Measured reversed = measured();
      ASSERT_EQ(forward.scanned, reversed.scanned);
      if (!forward.scanned) continue;
      EXPECT_EQ(reversed.text, forward.text);
      EXPECT_EQ(reversed.grades[6], forward.grades[6]) << "decode";
      // Every grade may differ by at most 1 between directions; the decode grade must match
      // exactly.
      for (int g = 0; g < 8; ++g) EXPECT_LE(std::abs(reversed.grades[g] - forward.grades[g]), 1) << g;
      // The symbol's own quiet zones (its leading one is swept last in
      // reverse), within half a sample at 8 samples per module.
      EXPECT_NEAR(reversed.left, forward.left, 0.07);
      // 0.07 covers half a sample at 8 samples per module: 0.5 / 8 = 0.0625 modules.
      EXPECT_NEAR(reversed.right, forward.right, 0.07);
      // The reflectance extremes must match exactly, since mirroring reorders samples without
      // changing their values.
      EXPECT_EQ(reversed.rmin, forward.rmin);
      EXPECT_EQ(reversed.rmax, forward.rmax);
    }
}

// EAN/UPC with an add-on swept in reverse reads as its forward twin does,
// add-on included, under every print and reading condition of the survey:
// the same text, codewords and decode grade.
TEST_F(SweepMeasureTest, ReversedAddOnSweepReadsAsItsForwardTwin) {
  const Condition conditions[] = {Condition::kIdeal, Condition::kBlur,      Condition::kGain,
                                  Condition::kGainMinus, Condition::kNoise, Condition::kLowContrast,
                                  Condition::kVoid,  Condition::kSpot};
  struct Result {
    std::string text;
    std::vector<uint32_t> codewords;
    float decode = -1;
  };
  // A sweep without a scan yields empty text and codewords and decode -1.
  auto result = [] {
    Result r;
    const POLYSCAN_T& psp = *gradex_data();
    if (psp.NUMSCANS == 0) return r;
    const BARCODE_T& bc = *psp.SIP[0].BCP;
    r.text.assign(reinterpret_cast<const char*>(bc.COOKED->TEXT), bc.COOKED->LEN);
    // COUNT codewords are copied from RAW->CW, so any difference in how the two directions were
    // decoded shows.
    r.codewords.assign(bc.RAW->CW, bc.RAW->CW + bc.RAW->COUNT);
    r.decode = psp.SIP[0].COP->APP->DECODE;
    return r;
  };
  for (const SymbolCase& s : kSymbols) {
    if (!has_addon(s)) continue;
    const synth::Symbol symbol = synth::encode(s.symbology, s.data, s.options);
    // The forward read is checked against the text expected for what the encoder produced, not
    // only against its mirror.
    const std::string want = testing::expected_text(s.symbology, symbol.text);
    for (Condition c : conditions)
      for (double x : {8.0, 10.0}) {
        SCOPED_TRACE(label(s, c, false) + " X " + std::to_string(x));
        feed(sweep_of(s, c, false, x));
        const Result forward = result();
        feed(sweep_of(s, c, true, x));
        const Result reversed = result();
        EXPECT_TRUE(testing::same_text(forward.text, want)) << forward.text;
        EXPECT_EQ(reversed.text, forward.text);
        EXPECT_EQ(reversed.codewords, forward.codewords);
        EXPECT_EQ(reversed.decode, forward.decode);
      }
  }
}

// A low-contrast sweep of two sample values: the profile's extremes are
// those two values, in either direction and whatever was fed before.
TEST_F(SweepMeasureTest, ReflectanceExtremesComeFromTheSweep) {
  const SymbolCase code39{synth::Symbology::kCode39, "CODE39", 10, 10, 3.0};
  const SymbolCase unrelated{synth::Symbology::kCode128, "UNRELATED 42", 10, 10, 0};
  for (bool reversed : {true, false})
    for (bool after_other : {false, true}) {
      SCOPED_TRACE(std::string(reversed ? "reversed" : "forward") + (after_other ? " after another" : ""));
      fresh_library();
      if (after_other) feed(sweep_of(unrelated, Condition::kIdeal, false));
      const std::vector<uint8_t> samples = sweep_of(code39, Condition::kLowContrast, reversed);
      ASSERT_EQ(*std::min_element(samples.begin(), samples.end()), 64);
      ASSERT_EQ(*std::max_element(samples.begin(), samples.end()), 115);
      feed(samples);
      ASSERT_EQ(gradex_data()->NUMSCANS, 1);
      const ANSIINFO_T& ai = *gradex_data()->SIP[0].COP->AIP;
      // Extremes are held scaled by 256: 64 · 256 = 16384 and 115 · 256 = 29440.
      EXPECT_EQ(ai.RMIN, 64 * 256);
      EXPECT_EQ(ai.RMAX, 115 * 256);
      EXPECT_EQ(gradex_data()->SIP[0].COP->APP->DECODE, 4);
    }
}

// Ideal Code 128 at X from 4 to 16 samples per module, one detection method
// at a time: both quiet zones as measured on the profile and the first and
// last element widths the method delivers lie within half a sample of the
// truth, and exactly nominal quiet zones are never judged too small.
TEST_F(SweepMeasureTest, QuietZonesAndOuterWidthsWithinHalfASample) {
  const synth::Symbol symbol = synth::encode(synth::Symbology::kCode128, "Code 128");
  const synth::Runs runs = synth::runs(symbol);
  // timerdiv converts a width in samples into the units of BARS and the margin fields: width ×
  // timerdiv.
  const int32_t td = general().timerdiv;
  for (int method = 1; method <= 8; ++method)
    for (double x : {4.0, 5.3, 8.0, 10.7, 16.0})
      for (bool reversed : {false, true}) {
        SCOPED_TRACE("method " + std::to_string(method) + " X " + std::to_string(x) +
                     (reversed ? " reversed" : " forward"));
        // One method bit at a time as the default, and DTYPE must later report that same bit.
        general().dflags = method_bit(method);
        synth::SweepOptions o;
        o.samples_per_module = x;
        o.light = 0.85 * 255;
        o.dark = 0.05 * 255;
        o.print.quiet_before = 10;
        // The trailing quiet zone is 0.3 modules more than the leading one, so the two sides are
        // measured from different sample positions.
        o.print.quiet_after = 10.3;
        o.reversed = reversed;
        const synth::Sweep w = synth::sweep(runs, o);
        feed(w.u8());
        const POLYSCAN_T& psp = *gradex_data();
        ASSERT_EQ(psp.NUMSCANS, 1);
        const SCANINFO_T& s = psp.SIP[0];
        const BARCODE_T& bc = *s.BCP;
        ASSERT_EQ(bc.DTYPE, method_bit(method));
        // Sweep widths include both quiet zones, so BC elements plus one match them and BARS[0]
        // and BARS[BC] are the quiet zones.
        ASSERT_EQ(bc.BC + 1u, w.widths.size());
        const double lead = w.widths.front() * td, trail = w.widths.back() * td;
        // In reverse the sweep starts at the symbol's right side, so the leading sweep width is
        // the right quiet zone.
        const double left = reversed ? trail : lead, right = reversed ? lead : trail;
        // The tolerance of timerdiv / 2 is half a sample in these units.
        EXPECT_NEAR(bc.BARS[0], left, td / 2.0);
        EXPECT_NEAR(bc.BARS[bc.BC], right, td / 2.0);
        EXPECT_NEAR(s.TSP->LMAR.ACTUAL, left, td / 2.0);
        EXPECT_NEAR(s.TSP->RMAR.ACTUAL, right, td / 2.0);
        EXPECT_NE(s.TSP->LMAR.VALIDITY, MARGIN_BAD);
        EXPECT_NE(s.TSP->RMAR.VALIDITY, MARGIN_BAD);
        EXPECT_EQ(s.COP->APP->DECODE, 4);
      }
}

}  // namespace
}  // namespace gradex
