// Quiet zones of whole sweeps fed as live capture feeds them: measured where
// the profile crosses its threshold, whatever the blur, the module size and
// the direction.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#include "api/library.h"
#include "base/core_state.h"
#include "base/element_ring.h"
#include "base/settings.h"
#include "capture/detection.h"
#include "find/finder.h"
#include "grade/quiet_zones.h"
#include "gradex.h"
#include "support/decoder_test_support.h"
#include "support/sweep_record.h"
#include "support/table_sample.h"
#include "support/zint_text.h"
#include "symbologies/symbology.h"
#include "synth/synth.h"

namespace gradex {
namespace {

using testing::EndToEndHost;

struct Family {
  synth::Symbology symbology;
  const char* data;
  double nominal_before;  // the quiet zones the core asks of it, modules
  double nominal_after;
  double ratio;  // two-width ratio; 0 for the other symbologies
  synth::EncodeOptions options{};
};

const Family kFamilies[] = {
    {synth::Symbology::kEan13, "590123412345", 11, 7, 0},
    {synth::Symbology::kEan8, "9638507", 7, 7, 0},
    {synth::Symbology::kUpcA, "03600029145", 9, 9, 0},
    {synth::Symbology::kUpcE, "1234567", 9, 7, 0},
    {synth::Symbology::kUpcE, "0123456", 9, 7, 0},
    {synth::Symbology::kCode39, "CODE39", 10, 10, 3.0},
    {synth::Symbology::kItf, "1234567890", 10, 10, 2.5},
    {synth::Symbology::kItf, "1234567890", 10, 10, 3.0},
    {synth::Symbology::kCodabar, "A40156B", 10, 10, 3.0},
    {synth::Symbology::kCode128, "Code 128", 10, 10, 0},
    {synth::Symbology::kGs1_128, "[01]98898765432106", 10, 10, 0},
    {synth::Symbology::kCode93, "CODE93", 10, 10, 0},
    {synth::Symbology::kMsi, "1234567", 10, 10, 2.0, {.option_2 = 1}},
    {synth::Symbology::kDataBarOmni, "0950110153000", 1, 1, 0},
    {synth::Symbology::kDataBarLimited, "1501234567890", 1, 5, 0},
    {synth::Symbology::kDataBarExpanded, "[01]98898765432106[3202]012345", 1, 1, 0},
};

struct Encoded {
  synth::Runs runs;
  std::string text;  // as the core reports it
};

Encoded encoded(const Family& f) {
  const synth::Symbol symbol = synth::encode(f.symbology, f.data, f.options);
  EXPECT_TRUE(symbol.ok()) << symbol.error;
  synth::Runs r = synth::runs(symbol, symbol.data_rows().front());
  if (f.ratio > 0) r = synth::two_width(r, f.ratio);
  return {r, testing::expected_text(f.symbology, symbol.text)};
}

// A sweep whose quiet zones (zint's own light modules included) are the
// given widths, in modules.
synth::SweepOptions sweep_options(const synth::Runs& r, double before, double after, double x,
                                  bool reversed) {
  synth::SweepOptions o;
  o.samples_per_module = x;
  o.light = 0.85 * 255;
  o.dark = 0.05 * 255;
  o.print.quiet_before = std::max(0.0, before - r.light_before);
  o.print.quiet_after = std::max(0.0, after - r.light_after);
  o.reversed = reversed;
  return o;
}

std::string name_of(const Family& f) {
  return std::string(synth::name(f.symbology)) + " " + f.data +
         (f.ratio > 0 ? " ratio " + std::to_string(f.ratio) : "");
}

class SweepQuietZoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EndToEndHost::reader = testing::graded_reader();
    testing::start_fresh_library(EndToEndHost::decode, EndToEndHost::analyse, EndToEndHost::average,
                                 EndToEndHost::misscan);
  }
  void TearDown() override {
    release_library();
  }
  // One sweep as live capture feeds it; the scan it leaves, or null.
  static const SCANINFO_T* feed(const std::vector<uint8_t>& samples) {
    gradex_scanupto(1);
    gradex_clear();
    gradex_inch(samples.data(), static_cast<int32_t>(samples.size()), 0, 1);
    gradex_inch(nullptr, 0, 0, 1);
    gradex_thaw();
    const POLYSCAN_T& psp = *gradex_data();
    return psp.NUMSCANS == 1 ? &psp.SIP[0] : nullptr;
  }
};

std::string text_of(const SCANINFO_T& s) {
  return std::string(reinterpret_cast<const char*>(s.BCP->COOKED->TEXT), s.BCP->COOKED->LEN);
}

// Where the profile crosses th between samples l - 1 and l, as a sample
// index (sample l standing for the middle of its interval).
double crossing(const uint16_t* mem, int32_t l, double th) {
  return (l - 1) + (th - mem[l - 1]) / (static_cast<double>(mem[l]) - mem[l - 1]);
}

// The light margins of a positive profile in samples, from their outer ends
// (the ends of the light runs at the profile's ends, taken as whole sample
// intervals) to where the profile first and last crosses the threshold.
struct Margins {
  double before = 0, after = 0;
};

Margins margins_at_threshold(const ANALOGUE_T& a, double th) {
  const uint16_t* mem = a.MEM;
  const int32_t n = a.ANALOGUE_COUNT;
  Margins m;
  int32_t l = 1;
  while (l < n && mem[l] > th) ++l;
  m.before = crossing(mem, l, th) + 0.5;
  int32_t r = n - 1;
  while (r > 0 && mem[r - 1] > th) --r;
  m.after = (n - 0.5) - crossing(mem, r, th);
  return m;
}

// Blur 0 to 0.4 X (Gaussian sigma), X 4 to 16 samples, both directions, every
// family at exactly its nominal quiet zones: both quiet zones measure within
// 0.1 module of where the profile crosses its threshold at the first and
// last bar, and none is too small while the blur stays within 0.3 X.
TEST_F(SweepQuietZoneTest, MeasuredToTheThresholdCrossingUnderBlur) {
  const int32_t td = general().timerdiv;
  std::size_t index = 0;
  for (const Family& f : kFamilies) {
    const Encoded e = encoded(f);
    for (double x : {4.0, 5.3, 8.0, 10.7, 16.0})
      for (double sigma : {0.0, 0.1, 0.2, 0.3, 0.4})
        for (bool reversed : {false, true}) {
          if (!testing::case_runs(index++, 7)) continue;
          char label[160];
          std::snprintf(label, sizeof label, "%s X %.1f blur %.1f X %s", name_of(f).c_str(), x,
                        sigma, reversed ? "reversed" : "forward");
          SCOPED_TRACE(label);
          synth::SweepOptions o = sweep_options(e.runs, f.nominal_before, f.nominal_after, x, reversed);
          o.aperture = sigma * 2.0 * std::sqrt(2.0 * std::log(2.0));  // full width at half maximum
          const SCANINFO_T* s = feed(synth::sweep(e.runs, o).u8());
          ASSERT_NE(s, nullptr);
          EXPECT_TRUE(testing::same_text(text_of(*s), e.text)) << text_of(*s);
          const ANALOGUE_T& a = *s->ANP;
          ASSERT_GT(a.ANALOGUE_COUNT, 2);
          const double th = s->COP->AIP->TH;
          ASSERT_GT(a.MEM[0], th);
          ASSERT_GT(a.MEM[a.ANALOGUE_COUNT - 1], th);
          const Margins m = margins_at_threshold(a, th);
          const TRADSCAN_T& ts = *s->TSP;
          const double left_x = left_module_width(ts) / td, right_x = right_module_width(ts) / td;
          EXPECT_NEAR(ts.LMAR.MODULES, m.before / left_x, 0.1);
          EXPECT_NEAR(ts.RMAR.MODULES, m.after / right_x, 0.1);
          if (sigma <= 0.3) {
            EXPECT_NE(ts.LMAR.VALIDITY, MARGIN_BAD) << ts.LMAR.MODULES;
            EXPECT_NE(ts.RMAR.VALIDITY, MARGIN_BAD) << ts.RMAR.MODULES;
          }
        }
  }
}

struct Outcome {
  std::string text;
  uint16_t elements = 0;          // the decode's
  uint16_t profile_elements = 0;  // the profile's at the last threshold
  uint32_t mask = 0;
  MARGINFO_T left{}, right{};
};

Outcome outcome_of(const SCANINFO_T& s) {
  return {text_of(s), s.BCP->BC, s.ASP->BC, s.BCP->ERRMASK, s.TSP->LMAR, s.TSP->RMAR};
}

// A symbol whose first or last bar lies within a module of the sweep's
// start or end (its quiet zone there cut to 0.1, 0.5 or 1 module), every
// family, both directions: it decodes to its text with the element count of
// the same sweep with whole quiet zones; only that quiet zone's measure and
// verdict differ, and a zone too small stays too small.
TEST_F(SweepQuietZoneTest, SymbolAtTheSweepsEdgeReadsWhole) {
  std::size_t index = 0;
  for (const Family& f : kFamilies) {
    const Encoded e = encoded(f);
    for (double x : {4.0, 7.0, 10.0})
      for (double aperture : {0.0, 0.2})
        for (bool reversed : {false, true}) {
          synth::SweepOptions whole;
          whole.samples_per_module = x;
          whole.light = 0.85 * 255;
          whole.dark = 0.05 * 255;
          whole.aperture = aperture;
          whole.print.quiet_before = f.nominal_before;
          whole.print.quiet_after = f.nominal_after;
          whole.reversed = reversed;
          for (bool leading : {true, false})
            for (double zone : {0.1, 0.5, 1.0}) {
              if (!testing::case_runs(index++, 5)) continue;
              char label[160];
              std::snprintf(label, sizeof label, "%s X %.0f aperture %.1f %s, %s quiet zone %.1f",
                            name_of(f).c_str(), x, aperture, reversed ? "reversed" : "forward",
                            leading ? "leading" : "trailing", zone);
              SCOPED_TRACE(label);
              const SCANINFO_T* s = feed(synth::sweep(e.runs, whole).u8());
              ASSERT_NE(s, nullptr);
              const Outcome twin = outcome_of(*s);
              ASSERT_TRUE(testing::same_text(twin.text, e.text)) << twin.text;

              synth::SweepOptions cut = whole;
              (leading ? cut.print.quiet_before : cut.print.quiet_after) = zone;
              s = feed(synth::sweep(e.runs, cut).u8());
              if (s == nullptr) {
                ADD_FAILURE() << "no decode";
                continue;
              }
              const Outcome o = outcome_of(*s);
              EXPECT_EQ(o.text, twin.text);
              EXPECT_EQ(o.elements, twin.elements);
              EXPECT_EQ(o.profile_elements, twin.profile_elements);
              EXPECT_EQ(o.mask & ~ERRMASK_MARGIN, twin.mask & ~ERRMASK_MARGIN);
              const MARGINFO_T& cut_zone = leading ? o.left : o.right;
              const double light = zone + (leading ? e.runs.light_before : e.runs.light_after);
              if (light < cut_zone.NOMINAL - cut_zone.LEEWAY) {
                EXPECT_EQ(cut_zone.VALIDITY, MARGIN_BAD) << cut_zone.MODULES;
              }
            }
        }
  }
}

// A symbol whose first or last bar is cut by the sweep's first or last
// sample (no light at all beyond it), every family, both directions: the cut
// bar is an element of the symbol, so the symbol decodes to its text with the
// element count and decoder errors of the same sweep with whole quiet zones;
// the quiet zone beyond the cut bar measures nothing and fails.
TEST_F(SweepQuietZoneTest, BarCutBySweepsEndIsPartOfTheSymbol) {
  for (const Family& f : kFamilies) {
    Encoded e = encoded(f);
    for (double x : {4.0, 7.0, 10.0})
      for (double aperture : {0.0, 0.2})
        for (bool reversed : {false, true})
          for (bool at_start : {true, false}) {
            char label[160];
            std::snprintf(label, sizeof label, "%s X %.0f aperture %.1f %s, bar cut at the sweep's %s",
                          name_of(f).c_str(), x, aperture, reversed ? "reversed" : "forward",
                          at_start ? "start" : "end");
            SCOPED_TRACE(label);
            synth::SweepOptions whole;
            whole.samples_per_module = x;
            whole.light = 0.85 * 255;
            whole.dark = 0.05 * 255;
            whole.aperture = aperture;
            whole.print.quiet_before = f.nominal_before;
            whole.print.quiet_after = f.nominal_after;
            whole.reversed = reversed;
            const SCANINFO_T* s = feed(synth::sweep(e.runs, whole).u8());
            ASSERT_NE(s, nullptr);
            const Outcome twin = outcome_of(*s);
            ASSERT_TRUE(testing::same_text(twin.text, e.text)) << twin.text;

            // The symbol's side that the sweep begins or ends at, in print order.
            const bool cut_before = at_start != reversed;
            synth::Runs cut_runs = e.runs;
            synth::SweepOptions cut = whole;
            (cut_before ? cut_runs.light_before : cut_runs.light_after) = 0;
            (cut_before ? cut.print.quiet_before : cut.print.quiet_after) = 0;
            // The other quiet zone takes what the last sample would hold
            // beyond the print, so that the cut side ends on a whole sample.
            const double modules = std::accumulate(cut_runs.widths.begin(), cut_runs.widths.end(),
                                                   cut_runs.light_before + cut_runs.light_after +
                                                       cut.print.quiet_before + cut.print.quiet_after);
            (cut_before ? cut.print.quiet_after : cut.print.quiet_before) +=
                (std::ceil(modules * x - 1e-9) - modules * x) / x;
            const synth::Sweep sweep = synth::sweep(cut_runs, cut);
            ASSERT_EQ(at_start, sweep.starts_dark);
            s = feed(sweep.u8());
            if (s == nullptr) {
              ADD_FAILURE() << "no decode";
              continue;
            }
            const Outcome o = outcome_of(*s);
            EXPECT_EQ(o.text, twin.text);
            EXPECT_EQ(o.elements, twin.elements);
            // (The global threshold is judged over the profile, which has
            // lost the light of the cut quiet zone.)
            const uint32_t beside_zone = ~(ERRMASK_MARGIN | ERRMASK_GLOBTHRESH);
            EXPECT_EQ(o.mask & beside_zone, twin.mask & beside_zone);
            EXPECT_NE(o.mask & ERRMASK_MARGIN, 0u);
            const MARGINFO_T& zone = cut_before ? o.left : o.right;
            EXPECT_EQ(zone.VALIDITY, MARGIN_BAD) << zone.MODULES;
            EXPECT_EQ(zone.MODULES, 0.0f);
          }
  }
}

// A negative image (light bars on a dark ground) whose dark margin the sweep
// ends in, cut to 0.1 to 1 module: the symbol reads whole, as with its whole
// margins, and no shorter read of another pass takes its place.
TEST_F(SweepQuietZoneTest, NegativeImageEndingAtTheSweepsEndReadsWhole) {
  const Family families[] = {kFamilies[0], kFamilies[5], kFamilies[6], kFamilies[8], kFamilies[9],
                             kFamilies[11]};
  std::size_t index = 0;
  for (const Family& f : families) {
    const Encoded e = encoded(f);
    for (double x : {7.0, 10.0})
      for (bool reversed : {false, true})
        for (double zone : {0.1, 0.5, 1.0}) {
          if (!testing::case_runs(index++, 5)) continue;
          char label[160];
          std::snprintf(label, sizeof label, "%s X %.0f %s, margin %.1f at the sweep's end",
                        name_of(f).c_str(), x, reversed ? "reversed" : "forward", zone);
          SCOPED_TRACE(label);
          synth::SweepOptions o;
          o.samples_per_module = x;
          o.light = 0.85 * 255;
          o.dark = 0.05 * 255;
          o.aperture = 0.2;
          o.print.quiet_before = f.nominal_before;
          o.print.quiet_after = f.nominal_after;
          o.reversed = reversed;
          // Bars light, spaces and margins dark.
          auto negative = [&e](const synth::SweepOptions& options) {
            std::vector<uint8_t> v = synth::sweep(e.runs, options).u8();
            for (uint8_t& sample : v) sample = static_cast<uint8_t>(255 - sample);
            return v;
          };
          const SCANINFO_T* s = feed(negative(o));
          ASSERT_NE(s, nullptr);
          const Outcome twin = outcome_of(*s);
          ASSERT_TRUE(testing::same_text(twin.text, e.text)) << twin.text;
          // The sweep ends in the symbol's trailing margin, or in its
          // leading one when swept in reverse.
          (reversed ? o.print.quiet_before : o.print.quiet_after) = zone;
          s = feed(negative(o));
          ASSERT_NE(s, nullptr);
          const Outcome cut = outcome_of(*s);
          EXPECT_EQ(cut.text, twin.text);
          EXPECT_EQ(cut.elements, twin.elements);
        }
  }
}

}  // namespace
}  // namespace gradex
