// Noisy and marked sweeps of every family through live capture: whatever
// one of the default detection methods reads whole on its own, the default
// flags (all four methods, one pass each) read whole too, with zint's text;
// a read that lacks a margin or covers only part of the symbol never takes
// its place; and no sweep, however noisy, is misread: read with another
// text and no decoder, validation or mandatory check error, whatever its
// grade (support/read_verdict.h).
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "api/library.h"
#include "base/core_state.h"
#include "base/settings.h"
#include "gradex.h"
#include "support/decoder_test_support.h"
#include "support/read_verdict.h"
#include "support/sweep_marks.h"
#include "support/table_sample.h"
#include "support/zint_text.h"
#include "synth/synth.h"

namespace gradex {
namespace {

using testing::EndToEndHost;
using synth::Symbology;
using testing::expected_text;
using testing::same_text;

// The seed tables run in full in the release build; the sanitizer build,
// many times slower, runs a fixed sample of them.
constexpr bool kFullTables = testing::kWholeTables;
constexpr int kSeeds = kFullTables ? 20 : 2;

struct SymbolCase {
  Symbology symbology;
  const char* data;
  double ratio;  // two-width ratio; 0 for the other symbologies
  synth::EncodeOptions options{};
  double quiet_before = 12;  // quiet zones, modules
  double quiet_after = 12;
};

std::ostream& operator<<(std::ostream& os, const SymbolCase& s) {
  return os << synth::name(s.symbology) << " " << s.data;
}

// One symbol of every family.
const SymbolCase kFamilies[] = {
    {Symbology::kEan13, "590123412345", 0},
    {Symbology::kEan8, "9638507", 0},
    {Symbology::kUpcA, "03600029145", 0},
    {Symbology::kUpcE, "1234567", 0},
    {Symbology::kCode39, "CODE39", 3.0},
    {Symbology::kItf, "5612", 2.5},
    {Symbology::kCodabar, "A40156B", 3.0},
    {Symbology::kCode128, "Code 128", 0},
    {Symbology::kCode93, "CODE93", 0},
    {Symbology::kMsi, "1234567", 2.0, {.option_2 = 1}},
    {Symbology::kDataBarOmni, "0950110153000", 0},
    {Symbology::kDataBarLimited, "1501234567890", 0},
    {Symbology::kDataBarExpanded, "[01]98898765432106[3202]012345", 0},
};

// Every family, the ITF of a long symbol whose inner elements look like a
// start pattern, and EAN/UPC with add-ons.
const SymbolCase kSymbols[] = {
    {Symbology::kEan13, "590123412345", 0},
    {Symbology::kEan13, "501234567890", 0},
    {Symbology::kEan8, "9638507", 0},
    {Symbology::kUpcA, "03600029145", 0},
    {Symbology::kUpcE, "1234567", 0},
    {Symbology::kEan13, "501234567890+86104", 0, {}, 12, 5},
    {Symbology::kUpcE, "1234567+12", 0, {}, 12, 5},
    {Symbology::kCode39, "CODE39", 3.0},
    {Symbology::kItf, "5612", 2.5},
    {Symbology::kItf, "1234567890", 3.0},
    {Symbology::kItf14, "1234567890123", 2.5},
    {Symbology::kCodabar, "A40156B", 3.0},
    {Symbology::kCode128, "Code 128", 0},
    {Symbology::kGs1_128, "[01]98898765432106", 0},
    {Symbology::kCode93, "CODE93", 0},
    {Symbology::kMsi, "1234567", 2.0, {.option_2 = 1}},
    {Symbology::kDataBarOmni, "0950110153000", 0},
    {Symbology::kDataBarLimited, "1501234567890", 0},
    {Symbology::kDataBarExpanded, "[01]98898765432106[3202]012345", 0},
};

// The symbols of the whole-pipeline survey, at its quiet zones.
const SymbolCase kSurveySymbols[] = {
    {Symbology::kEan13, "590123412345", 0, {}, 11, 7},
    {Symbology::kEan8, "9638507", 0, {}, 7, 7},
    {Symbology::kUpcA, "03600029145", 0, {}, 9, 9},
    {Symbology::kUpcE, "1234567", 0, {}, 9, 7},
    {Symbology::kUpcE, "0123456", 0, {}, 9, 7},
    {Symbology::kCode39, "CODE39", 3.0, {}, 10, 10},
    {Symbology::kItf, "5612", 2.5, {}, 10, 10},
    {Symbology::kItf14, "1234567890123", 2.5, {}, 10, 10},
    {Symbology::kCodabar, "A40156B", 3.0, {}, 10, 10},
    {Symbology::kCode128, "Code 128", 0, {}, 10, 10},
    {Symbology::kGs1_128, "[01]98898765432106", 0, {}, 10, 10},
    {Symbology::kCode93, "CODE93", 0, {}, 10, 10},
    {Symbology::kMsi, "1234567", 2.0, {.option_2 = 1}, 12, 12},
    {Symbology::kDataBarOmni, "0950110153000", 0, {}, 2, 2},
    {Symbology::kDataBarLimited, "1501234567890", 0, {}, 2, 5},
    {Symbology::kDataBarExpanded, "[01]98898765432106[3202]012345", 0, {}, 2, 2},
    {Symbology::kDataBarStackedOmni, "0950110153000", 0, {}, 2, 2},
    {Symbology::kEan13, "501234567890+12", 0, {}, 11, 5},
    {Symbology::kEan13, "501234567890+86104", 0, {}, 11, 5},
    {Symbology::kEan8, "9638507+12", 0, {}, 7, 5},
    {Symbology::kEan8, "9638507+86104", 0, {}, 7, 5},
    {Symbology::kUpcA, "03600029145+12", 0, {}, 9, 5},
    {Symbology::kUpcA, "03600029145+12345", 0, {}, 9, 5},
    {Symbology::kUpcE, "1234567+12", 0, {}, 9, 5},
    {Symbology::kUpcE, "1234567+12345", 0, {}, 9, 5},
};

// What one feed of a sweep gave.
struct Outcome {
  testing::Verdict verdict = testing::Verdict::kNoDecode;
  std::string text;
  int32_t symb = NOSYMB;
  int32_t method = 0;
  uint16_t elements = 0;
  int32_t llverr = 0, formerr = 0;
  uint32_t mask = 0;
  float decode = -1;  // the decode grade
  CHKDIGIT_T checks[MAX_CDFUNC] = {};

  bool whole() const { return verdict == testing::Verdict::kWhole; }
  bool misread() const { return verdict == testing::Verdict::kMisread; }
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  if (o.verdict == testing::Verdict::kNoDecode) return os << "no decode";
  os << "symbology " << o.symb << " \"" << o.text << "\" method bit " << o.method << ", "
     << o.elements + 1 << " elements, llverr " << o.llverr << " formerr " << o.formerr
     << " errmask 0x" << std::hex << o.mask << std::dec << " decode " << o.decode << " checks";
  for (const CHKDIGIT_T& c : o.checks) os << " " << c.CDR << "/" << c.CDC;
  return os;
}

struct Encoded {
  synth::Runs runs;
  std::string want;  // zint's text as the core reports it
};

Encoded encoded(const SymbolCase& s) {
  const synth::Symbol symbol = synth::encode(s.symbology, s.data, s.options);
  EXPECT_TRUE(symbol.ok()) << symbol.error;
  if (!symbol.ok()) return {};
  synth::Runs runs = synth::runs(symbol, symbol.data_rows().front());
  if (s.ratio > 0) runs = synth::two_width(runs, s.ratio);
  return {runs, expected_text(s.symbology, symbol.text)};
}

// The print and reading conditions of the property table: noise alone, and
// noise over a void in the widest bar or a spot in the widest space.
enum class Marked { kNone, kVoid, kSpot };

synth::SweepOptions sweep_options(const SymbolCase& s, const synth::Runs& runs, double x, double noise,
                                  Marked marked, int seed, bool reversed) {
  synth::SweepOptions o = testing::ideal_sweep(reversed);
  o.light = 0.85 * 255;
  o.dark = 0.05 * 255;
  o.samples_per_module = x;
  o.aperture = seed % 2 == 0 ? 0.6 : 0.0;  // every other seed blurred
  o.noise = noise * 255;
  o.print.seed = static_cast<uint32_t>(seed);
  o.print.quiet_before = s.quiet_before;
  o.print.quiet_after = s.quiet_after;
  if (marked == Marked::kVoid) o.marks.push_back(testing::mark_in_widest(runs, synth::Mark::kVoid));
  if (marked == Marked::kSpot) o.marks.push_back(testing::mark_in_widest(runs, synth::Mark::kSpot));
  return o;
}

class CleanDecodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::start_graded_capture();
    general().dflags = 0;  // the flags of each feed alone choose the methods
  }
  void TearDown() override {
    release_library();
    testing::reset_finding();
  }

  // Feeds the sweep with the given detection flags and ends it; the read
  // that stands is judged against the symbol's text `want`.
  static Outcome feed(const std::vector<uint8_t>& samples, int32_t flags, const std::string& want) {
    const int before = EndToEndHost::decodes;
    gradex_inch(samples.data(), static_cast<int32_t>(samples.size()), flags, 1);
    gradex_inch(nullptr, 0, flags, 1);
    gradex_thaw();
    Outcome o;
    if (EndToEndHost::decodes == before) return o;
    const SCANINFO_T& scan = gradex_data()->SIP[0];
    const BARCODE_T& bc = *scan.BCP;
    o.verdict = testing::verdict(scan, want);
    o.text = testing::text_of(*bc.COOKED);
    o.symb = bc.SYMB;
    o.method = bc.DTYPE;
    o.elements = bc.BC;
    o.llverr = bc.LLVERR;
    o.formerr = bc.FORMERR;
    o.mask = bc.ERRMASK;
    o.decode = scan.COP->APP->DECODE;
    for (int j = 0; j < MAX_CDFUNC; ++j) o.checks[j] = bc.CHKDIGIT[j];
    return o;
  }

  // Feeds the sweep with each of the default's methods alone: whether one
  // of them reads the symbol whole, and what each read.
  struct Singles {
    bool any_whole = false;
    std::string reads;
  };
  static Singles feed_each_method(const std::vector<uint8_t>& samples, const std::string& want) {
    constexpr int32_t kMethods[] = {2, 16, 32, 64};  // methods 1, 4, 5 and 6 of the default
    Singles singles;
    for (int32_t flags : kMethods) {
      const Outcome single = feed(samples, flags, want);
      singles.any_whole = singles.any_whole || single.whole();
      singles.reads += "\n  flags " + std::to_string(flags) + ": " + to_string(single);
    }
    return singles;
  }

  static std::string to_string(const Outcome& o) {
    std::ostringstream os;
    os << o;
    return os.str();
  }
};

// Noise, blur and scale at one seed, every family at 12-module quiet zones:
// whatever one method reads whole the default flags read so too, and
// nothing is read with another text and no fault, whatever its grade.  A
// read inside a symbol, such as Codabar "B.A" among the elements of an MSI
// or ITF "1666" inside a Code 128, is such a misread even when it fails its
// quiet zones.
TEST_F(CleanDecodeTest, AnyMethodsCleanDecodeIsTheDefaultFlagsDecode) {
  int single_decodes = 0;
  for (const SymbolCase& s : kFamilies) {
    const synth::Symbol symbol = synth::encode(s.symbology, s.data, s.options);
    ASSERT_TRUE(symbol.ok()) << symbol.error;
    synth::Runs runs = synth::runs(symbol);
    if (s.ratio > 0) runs = synth::two_width(runs, s.ratio);
    const std::string want = expected_text(s.symbology, symbol.text);
    for (double noise : {0.02, 0.04})
      for (double aperture : {0.0, 0.6})
        for (double x : {8.0, 11.0})
          for (bool reversed : {false, true}) {
            synth::SweepOptions o = testing::ideal_sweep(reversed);
            o.light = 0.85 * 255;
            o.dark = 0.05 * 255;
            o.samples_per_module = x;
            o.aperture = aperture;
            o.noise = noise * 255;
            o.print.quiet_before = o.print.quiet_after = 12;
            const std::vector<uint8_t> samples = synth::sweep(runs, o).u8();
            SCOPED_TRACE(std::string(synth::name(s.symbology)) + " noise " +
                         std::to_string(noise) + " aperture " + std::to_string(aperture) +
                         " X " + std::to_string(x) + (reversed ? " reversed" : " forwards"));
            const Singles singles = feed_each_method(samples, want);
            const Outcome all = feed(samples, 0, want);
            const std::string seen = to_string(all) + ", want \"" + want + "\"" + singles.reads;
            if (singles.any_whole) {
              ++single_decodes;
              EXPECT_TRUE(all.whole()) << (all.misread() ? "misread " : "default flags: ") << seen;
            } else {
              EXPECT_FALSE(all.misread()) << "misread, no method alone whole: " << seen;
            }
          }
  }
  // The table is no table of failures: most sweeps decode.
  EXPECT_GT(single_decodes, 100);
}

class WholeReadTest : public CleanDecodeTest, public ::testing::WithParamInterface<SymbolCase> {};

// Noise of 0.02 and 0.04 alone, and 0.02 over a void or a spot, at X 6 to
// 12, both directions, 20 seeds each: whenever one method alone reads the
// symbol whole, the default flags read it so too.  A read of a few
// characters inside it, from an inner element that passes for a quiet zone
// or up to an end pattern its characters happen to form, never ends the
// passes; nor is anything read with another text and no fault, whatever its
// grade.
TEST_P(WholeReadTest, AnyMethodsWholeReadIsTheDefaultFlagsRead) {
  struct Condition {
    double noise;
    Marked marked;
  };
  constexpr Condition kConditions[] = {
      {0.02, Marked::kNone}, {0.04, Marked::kNone}, {0.02, Marked::kVoid}, {0.02, Marked::kSpot}};
  const std::vector<double> xs = kFullTables ? std::vector<double>{6, 8, 10, 12} : std::vector<double>{8};
  const SymbolCase& s = GetParam();
  const Encoded e = encoded(s);
  int single_decodes = 0, sweeps = 0;
  for (const Condition& c : kConditions)
    for (double x : xs)
      for (int seed = 1; seed <= kSeeds; ++seed)
        for (bool reversed : {false, true}) {
          const std::vector<uint8_t> samples =
              synth::sweep(e.runs, sweep_options(s, e.runs, x, c.noise, c.marked, seed, reversed)).u8();
          SCOPED_TRACE("noise " + std::to_string(c.noise) + " mark " +
                       std::to_string(static_cast<int>(c.marked)) + " X " + std::to_string(x) +
                       " seed " + std::to_string(seed) + (reversed ? " reversed" : " forwards"));
          ++sweeps;
          const Singles singles = feed_each_method(samples, e.want);
          const Outcome all = feed(samples, 0, e.want);
          const std::string seen = to_string(all) + ", want \"" + e.want + "\"" + singles.reads;
          if (singles.any_whole) {
            ++single_decodes;
            EXPECT_TRUE(all.whole()) << (all.misread() ? "misread " : "default flags: ") << seen;
          } else {
            EXPECT_FALSE(all.misread()) << "misread, no method alone whole: " << seen;
          }
        }
  // The table is no table of failures: most sweeps read whole.
  EXPECT_GT(single_decodes, sweeps / 2);
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, WholeReadTest, ::testing::ValuesIn(kSymbols));

// Heavy noise over the survey's symbols, 20 seeds each, both directions:
// nothing is read with another text than zint's and no fault, whatever its
// grade, whether or not one method alone reads the symbol whole.
TEST_F(CleanDecodeTest, NoMisreadUnderHeavyNoise) {
  for (const SymbolCase& s : kSurveySymbols) {
    const Encoded e = encoded(s);
    for (double noise : {0.04, 0.08})
      for (int seed = 1; seed <= kSeeds; ++seed)
        for (bool reversed : {false, true}) {
          const double x = seed % 2 == 0 ? 10 : 8;
          synth::SweepOptions o = sweep_options(s, e.runs, x, noise, Marked::kNone, seed, reversed);
          o.aperture = 0;
          const std::vector<uint8_t> samples = synth::sweep(e.runs, o).u8();
          const Outcome all = feed(samples, 0, e.want);
          if (!all.misread()) continue;
          ADD_FAILURE() << synth::name(s.symbology) << " " << s.data << " noise " << noise << " X "
                        << x << " seed " << seed << (reversed ? " reversed" : " forwards")
                        << ": misread " << all << ", want \"" << e.want << "\""
                        << feed_each_method(samples, e.want).reads;
        }
  }
}

// A damaged symbol that no pass reads cleanly: the read the first pass held
// stands at the end of the last, measured as that pass alone measures it.
TEST_F(CleanDecodeTest, AHeldReadIsMeasuredAsItsOwnPassMeasuresIt) {
  symbconf(C39).STRUC &= ~1;  // an undecodable character is kept as bad
  const synth::Symbol symbol = synth::encode(Symbology::kCode39, "CODE39");
  ASSERT_TRUE(symbol.ok()) << symbol.error;
  synth::Runs runs = synth::two_width(synth::runs(symbol), 3.0);
  // The first wide element of the third character becomes narrow: that
  // character has two wide elements, no character at all.
  for (std::size_t i = 20; i < 29; ++i)
    if (runs.widths[i] > 1.5) {
      runs.widths[i] = 1.0;
      break;
    }
  synth::SweepOptions o = testing::ideal_sweep();
  o.light = 0.85 * 255;
  o.dark = 0.05 * 255;
  const std::vector<uint8_t> samples = synth::sweep(runs, o).u8();

  struct Measured {
    Outcome outcome;
    std::vector<uint16_t> bars;
    int32_t profile = 0;
    uint32_t mask = 0;
    float decode = -1, overall = -1;
  };
  auto measure = [&](int32_t flags) {
    Measured m;
    m.outcome = feed(samples, flags, expected_text(Symbology::kCode39, symbol.text));
    const SCANINFO_T& scan = gradex_data()->SIP[0];
    m.bars.assign(scan.BCP->BARS, scan.BCP->BARS + scan.BCP->BC + 1);
    m.profile = scan.ANP->ANALOGUE_COUNT;
    m.mask = scan.BCP->ERRMASK;
    m.decode = scan.COP->APP->DECODE;
    m.overall = scan.COP->APP->OVERALL;
    return m;
  };
  const Measured alone = measure(2);  // method 1 only
  const Measured all = measure(0);    // methods 1, 4, 5 and 6
  ASSERT_EQ(alone.outcome.symb, C39);
  EXPECT_EQ(alone.outcome.verdict, testing::Verdict::kFaulted);
  EXPECT_EQ(alone.outcome.text, "C\xFF" "DE39");
  EXPECT_EQ(all.outcome.symb, C39);
  EXPECT_EQ(all.outcome.method, 2);
  EXPECT_EQ(all.outcome.text, alone.outcome.text);
  EXPECT_EQ(all.bars, alone.bars);
  EXPECT_EQ(all.profile, alone.profile);
  EXPECT_EQ(all.mask, alone.mask);
  EXPECT_EQ(all.decode, alone.decode);
  EXPECT_EQ(all.overall, alone.overall);
}

}  // namespace
}  // namespace gradex
