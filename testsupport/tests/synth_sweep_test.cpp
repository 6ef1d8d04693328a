// Reflectance sample streams of a sweep.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

#include "synth/synth.h"

namespace synth {
namespace {

// Adds the values in order, starting from 0.0, so an empty vector sums to 0.
double sum(const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); }

// Sums the widths at even indices (0, 2, 4, ...), which the area test treats as the bars.
double bar_modules(const Runs& r) {
  double bars = 0;
  for (std::size_t k = 0; k < r.widths.size(); k += 2) bars += r.widths[k];
  return bars;
}

Runs code128() { return runs(encode(Symbology::kCode128, "Sweep 42")); }

TEST(SynthSweep, LengthIsModulesTimesSamplesPerModule) {
  const Runs r = code128();
  // The runs and their light margins, plus 10 more light modules at each end of the stream.
  const double modules = 10 + sum(r.widths) + r.light_before + r.light_after + 10;
  for (double spm : {1.0, 2.5, 3.3, 6.5, 10.0}) {
    SCOPED_TRACE(spm);
    const Sweep s = sweep(r, {.samples_per_module = spm});
    // The 1e-9 keeps a product that floating error pushes just above a whole number from being
    // rounded up one extra sample.
    EXPECT_EQ(s.reflectance.size(), static_cast<std::size_t>(std::ceil(modules * spm - 1e-9)));
    EXPECT_EQ(s.u8().size(), s.reflectance.size());
    EXPECT_EQ(s.u16().size(), s.reflectance.size());
  }
}

TEST(SynthSweep, AreaSamplingPutsFractionalEdgesExactlyOnAverage) {
  const Runs r = code128();
  for (double spm : {1.0, 2.5, 3.3, 6.5}) {
    SCOPED_TRACE(spm);
    const Sweep s = sweep(r, {.samples_per_module = spm, .light = 200, .dark = 0});
    // The missing light adds up to the bars' area, wherever their edges fall.
    double darkness = 0;
    // Each sample's shortfall from light, as a fraction of the 200-unit range, is the part of it
    // that bar covers; with dark at 0, a half-covered sample reads 100 and adds 0.5.
    for (double v : s.reflectance) darkness += (200 - v) / 200;
    EXPECT_NEAR(darkness, bar_modules(r) * spm, 1e-9);
    // The ideal edges and widths follow the runs.
    ASSERT_EQ(s.edges.size(), r.widths.size() + 1);
    ASSERT_EQ(s.widths.size(), r.widths.size() + 2);
    EXPECT_FALSE(s.starts_dark);
    EXPECT_NEAR(s.edges.front(), 10 * spm, 1e-9);
    for (std::size_t k = 0; k < r.widths.size(); ++k) {
      EXPECT_NEAR(s.widths[k + 1], r.widths[k] * spm, 1e-9) << "element " << k;
    }
    // The widths, both light fields included, cover the whole stream and nothing more.
    EXPECT_NEAR(sum(s.widths), s.reflectance.size(), 1e-9);
    // A sample straddling an edge holds the weighted mean of the two sides.
    const double e = s.edges.front();
    const int i = static_cast<int>(e);
    // Only an edge that falls inside a sample is checked; that sample keeps light for its part
    // before the edge, so an edge at 12.25 gives sample 12 a value of 50.
    if (e != i) {
      EXPECT_NEAR(s.reflectance[i], 200 * (e - i), 1e-9);
    }
  }
}

TEST(SynthSweep, SampleWidthsMatchTheElementWidths) {
  // One sweep seen both ways: elements at X = 8 samples * 32 timer units.
  const Runs r = two_width(runs(encode(Symbology::kCodabar, "A40156B")), 2.5);
  const Print print{.gain = 0.25};
  const Sweep s = sweep(r, {.samples_per_module = 8, .print = print});
  const std::vector<Element> e = elements(r, {.x = 8 * 32, .print = print});
  ASSERT_EQ(s.widths.size(), e.size());
  // Compared exactly, with no tolerance: with X = 8 * 32 units, the two views of the same print
  // must differ only by the factor 32.
  for (std::size_t k = 0; k < e.size(); ++k) EXPECT_EQ(s.widths[k] * 32, e[k].width);
}

TEST(SynthSweep, BlurKeepsTheMean) {
  const Runs r = code128();
  const SweepOptions sharp{.samples_per_module = 3.7};
  const std::vector<double> sharp_samples = sweep(r, sharp).reflectance;
  // Holds the total of the sharp samples; a blur only moves light between samples, so the total
  // must stay within a relative 1e-6.
  const double mean = sum(sharp_samples);
  for (Blur blur : {Blur::kGaussian, Blur::kBox}) {
    for (double aperture : {0.4, 1.0, 2.5}) {
      SCOPED_TRACE(aperture);
      SweepOptions o = sharp;
      o.blur = blur;
      o.aperture = aperture;
      const Sweep s = sweep(r, o);
      EXPECT_NEAR(sum(s.reflectance), mean, 1e-6 * mean);
      // Even the narrowest aperture, 0.4, must change some sample.
      EXPECT_NE(s.reflectance, sharp_samples);
    }
  }
}

TEST(SynthSweep, SpotDarkensAndVoidLightensOnlyWhereMarked) {
  const Symbol symbol = encode(Symbology::kEan8, "5901234");
  ASSERT_TRUE(symbol.ok()) << symbol.error;
  const std::vector<bool>& row = symbol.rows[0];
  // The first space and the first bar after the start guard.
  const int space = static_cast<int>(std::find(row.begin() + 3, row.end(), false) - row.begin());
  const int bar = static_cast<int>(std::find(row.begin() + 3, row.end(), true) - row.begin());
  const Runs r = runs(symbol);
  const double spm = 4;
  const SweepOptions clean{.samples_per_module = spm, .light = 200, .dark = 40};
  const std::vector<double> base = sweep(r, clean).reflectance;

  // The last mark field scales the 160-unit gap between light and dark: a spot at 0.5 over a space
  // gives 120, and a void at 0.25 over a bar gives 80.
  struct {
    Mark mark;
    double expected;  // reflectance inside the mark
  } cases[] = {
      {{Mark::kSpot, static_cast<double>(space), 0.5, 0.5}, 200 - 0.5 * 160},
      {{Mark::kVoid, static_cast<double>(bar), 0.5, 0.25}, 40 + 0.25 * 160},
      {{Mark::kSpot, static_cast<double>(bar), 0.5, 1.0}, 40},     // nothing to darken
      {{Mark::kVoid, static_cast<double>(space), 0.5, 1.0}, 200},  // nothing to lighten
  };
  for (const auto& c : cases) {
    SweepOptions marked = clean;
    marked.marks = {c.mark};
    const std::vector<double> m = sweep(r, marked).reflectance;
    // Mark positions count modules of the row, so the 10 leading light modules come first; at 4
    // samples per module, a mark at module 5 starts at sample 60, and a width of 0.5 spans samples
    // 60 and 61.
    const int first = static_cast<int>((10 + c.mark.at) * spm);
    const int end = first + static_cast<int>(c.mark.width * spm);
    for (std::size_t i = 0; i < m.size(); ++i) {
      const bool inside = static_cast<int>(i) >= first && static_cast<int>(i) < end;
      if (inside) {
        EXPECT_DOUBLE_EQ(m[i], c.expected) << "sample " << i;
      } else {
        // Outside the mark the stream must match the unmarked sweep.
        EXPECT_DOUBLE_EQ(m[i], base[i]) << "sample " << i;
      }
    }
  }
}

TEST(SynthSweep, NoiseIsSeededAndDeterministic) {
  const Runs r = code128();
  SweepOptions o{.samples_per_module = 5, .aperture = 0.8, .noise = 6};
  o.print.seed = 11;
  o.print.jitter = 0.1;
  const Sweep a = sweep(r, o);
  // The same options and seed must give the same bytes and the same jittered edges on every run.
  EXPECT_EQ(a.u8(), sweep(r, o).u8());
  EXPECT_EQ(a.edges, sweep(r, o).edges);

  SweepOptions other = o;
  other.print.seed = 12;
  // Changing only the seed must change the stream.
  EXPECT_NE(a.u8(), sweep(r, other).u8());

  // The noise has roughly the asked deviation and no bias.
  SweepOptions quiet = o;
  quiet.noise = 0;
  // The same seed with no noise gives the same jittered print, so the differences below come from
  // the noise alone.
  const std::vector<double> clean = sweep(r, quiet).reflectance;
  double mean = 0, square = 0;
  for (std::size_t i = 0; i < clean.size(); ++i) {
    const double d = a.reflectance[i] - clean[i];
    mean += d;
    square += d * d;
  }
  mean /= clean.size();
  EXPECT_NEAR(mean, 0, 1.0);
  // The root mean square of the difference must lie within 1 of the asked deviation of 6.
  EXPECT_NEAR(std::sqrt(square / clean.size()), 6, 1.0);
}

TEST(SynthSweep, ReversedSweepIsTheForwardOneBackwards) {
  const Runs r = runs(encode(Symbology::kDataBarLimited, "1501234567890"));
  SweepOptions o{.samples_per_module = 2.7, .aperture = 1.2, .noise = 3};
  // Unequal quiet zones and jitter make the stream asymmetric, so a reversal that did nothing
  // could not pass.
  o.print = {.quiet_before = 4, .quiet_after = 0, .jitter = 0.1, .seed = 5};
  const Sweep forward = sweep(r, o);
  o.reversed = true;
  const Sweep backward = sweep(r, o);
  EXPECT_TRUE(std::equal(forward.reflectance.rbegin(), forward.reflectance.rend(),
                         backward.reflectance.begin(), backward.reflectance.end()));
  EXPECT_TRUE(std::equal(forward.widths.rbegin(), forward.widths.rend(), backward.widths.begin(),
                         backward.widths.end()));
  const double n = static_cast<double>(forward.reflectance.size());
  ASSERT_EQ(backward.edges.size(), forward.edges.size());
  for (std::size_t k = 0; k < forward.edges.size(); ++k) {
    // An edge at x from the start lies at n - x from the end; with n = 100, a forward last edge at
    // 90.5 becomes a backward first edge at 9.5.
    EXPECT_DOUBLE_EQ(backward.edges[k], n - forward.edges[forward.edges.size() - 1 - k]);
  }
}

TEST(SynthSweep, StreamsAreRoundedAndClampedToTheirScale) {
  const Runs r = code128();
  // Light 300 must clamp to 255 and dark -5 to 0.
  const Sweep bytes = sweep(r, {.light = 300, .dark = -5});  // beyond 8-bit on both sides
  const std::vector<std::uint8_t> b = bytes.u8();
  EXPECT_EQ(*std::max_element(b.begin(), b.end()), 255);
  EXPECT_EQ(*std::min_element(b.begin(), b.end()), 0);

  // Both levels fit in 16 bits, so they must come out exactly as given.
  const Sweep words = sweep(r, {.light = 65280, .dark = 2560});
  const std::vector<std::uint16_t> w = words.u16();
  EXPECT_EQ(*std::max_element(w.begin(), w.end()), 65280);
  EXPECT_EQ(*std::min_element(w.begin(), w.end()), 2560);
}

TEST(SynthSweep, InvalidSettingsAreRefused) {
  const Runs r = code128();
  EXPECT_THROW(sweep(r, {.samples_per_module = 0}), std::invalid_argument);
  EXPECT_THROW(sweep(r, {.light = 10, .dark = 20}), std::invalid_argument);
  EXPECT_THROW(sweep(r, {.aperture = -1}), std::invalid_argument);
  // A mark needs a width above 0 and a last field no higher than 1.
  EXPECT_THROW(sweep(r, {.marks = {{Mark::kSpot, 3, 0, 1}}}), std::invalid_argument);
  EXPECT_THROW(sweep(r, {.marks = {{Mark::kSpot, 3, 1, 1.5}}}), std::invalid_argument);
}

}  // namespace
}  // namespace synth
