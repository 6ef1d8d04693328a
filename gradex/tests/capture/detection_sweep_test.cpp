// Edge detection on synthesised sweeps of zint symbols: every method finds
// the synthesiser's bars and spaces, forwards and reversed, from bytes and
// from words, at several sampling densities and blurs.
#include <synth/synth.h>

#include <cmath>
#include <sstream>

#include "base/element_ring.h"
#include "support/detection_recorder.h"

namespace gradex::testing {
namespace {

struct SymbolCase {
  const char* label;
  synth::Symbology symbology;
  const char* data;
  double ratio;  // wide-to-narrow ratio for two-width codes, 0 otherwise
};

constexpr SymbolCase kSymbols[] = {
    {"Code 39", synth::Symbology::kCode39, "DETECT-39", 2.5},
    {"Code 128", synth::Symbology::kCode128, "Edge 128", 0},
};

struct ScanCase {
  double samples_per_module;
  double aperture;  // blur, modules
  bool reversed;
  bool bytes;  // fed as bytes (gradex_inch) instead of words (gradex_inwd)
};

// The level methods measure blurred edges at their level, not at the
// midpoint, so the blur is kept to about two samples.
constexpr ScanCase kScans[] = {
    {5, 0, false, false},  {5, 0.4, true, true},   {6.5, 0.3, false, false}, {8, 0, true, false},
    {8, 0.3, false, true}, {12, 0.2, true, false}, {12, 0.2, false, true},   {16, 0.15, true, true},
};

synth::Sweep render(const SymbolCase& symbol, const ScanCase& scan, bool bytes) {
  synth::Symbol s = synth::encode(symbol.symbology, symbol.data);
  EXPECT_TRUE(s.ok()) << s.error;
  synth::Runs r = synth::runs(s);
  if (symbol.ratio > 0) r = synth::two_width(r, symbol.ratio);
  synth::SweepOptions o;
  o.samples_per_module = scan.samples_per_module;
  o.aperture = scan.aperture;
  o.reversed = scan.reversed;
  o.light = bytes ? 230 : 230 * 256;
  o.dark = bytes ? 20 : 20 * 256;
  return synth::sweep(r, o);
}

std::string describe(const std::vector<Recorded>& pass, const std::vector<double>& expected) {
  std::ostringstream out;
  const double td = general().timerdiv;
  for (std::size_t k = 0; k < pass.size(); ++k) {
    out << k << ": type " << int{pass[k].type} << " " << pass[k].width / td;
    if (k >= 1 && k <= expected.size()) out << " (synth " << expected[k - 1] << ")";
    out << "\n";
  }
  return out.str();
}

class DetectionSweepTest : public DetectionFixture {
 protected:
  int32_t feed_sweep(const synth::Sweep& sweep, bool bytes, int32_t flags) {
    general().dflags = 0;
    if (bytes)
      EXPECT_EQ(feed(sweep.u8(), flags), 0);
    else
      EXPECT_EQ(feed(sweep.u16(), flags), 0);
    return end_sweep(flags);
  }
};

// How far a detected width may be from the synthesiser's, in samples.
// Bars and spaces: one sample; method 5 measures its first bar and space
// before any extreme is averaged, with method 4's biased levels.  Quiet
// zones: detection times samples from the first one, which loses half a
// sample at each end against the synthesiser's area sampling, and the
// scan-end element drops the last edge's fraction; the derivative filter
// adds its delay of three samples.
double tolerance(int32_t method, std::size_t k, std::size_t last) {
  if (k == 1 || k == last) return method <= 3 ? 3.5 : 1.5;
  if (method == 5 && k <= 3) return 1.5;
  return 1.0;
}

// Between its frames a pass holds the leading quiet zone and the bars and
// spaces, alternating light and dark; the scan-end element is the trailing
// quiet zone.
TEST_F(DetectionSweepTest, EveryMethodFindsTheSymbolsElements) {
  const double td = general().timerdiv;
  for (int32_t method = 1; method <= 8; ++method) {
    for (const SymbolCase& symbol : kSymbols) {
      for (const ScanCase& scan : kScans) {
        SCOPED_TRACE(::testing::Message()
                     << "method " << method << ", " << symbol.label << ", "
                     << scan.samples_per_module << " samples/module, blur " << scan.aperture
                     << (scan.reversed ? ", reversed" : "") << (scan.bytes ? ", bytes" : ""));
        SetUp();
        const synth::Sweep sweep = render(symbol, scan, scan.bytes);
        ASSERT_LT(sweep.reflectance.size(), static_cast<std::size_t>(ABUFSIZE));
        feed_sweep(sweep, scan.bytes, method_bit(method));
        const std::vector<Recorded> pass = pass_of(method);
        const std::vector<double>& expected = sweep.widths;
        ASSERT_EQ(pass.size(), expected.size() + 1) << describe(pass, expected);
        EXPECT_EQ(pass.front().type, ELEM_SCAN_START);
        EXPECT_EQ(pass.back().type, ELEM_SCAN_END);
        const std::size_t last = pass.size() - 1;
        bool all_close = true;
        for (std::size_t k = 1; k <= last; ++k) {
          const uint8_t type = k == last ? ELEM_SCAN_END : k % 2 == 1 ? ELEM_LIGHT : ELEM_DARK;
          all_close &= pass[k].type == type &&
                       std::abs(pass[k].width / td - expected[k - 1]) <= tolerance(method, k, last);
        }
        EXPECT_TRUE(all_close) << describe(pass, expected);
      }
    }
  }
}

// The widths of one pass, its frames included, add up to the sweep's
// duration (its sample count less one, in timer units) within one sample.
TEST_F(DetectionSweepTest, PassWidthsAddUpToTheSweepsDuration) {
  const int32_t td = general().timerdiv;
  const synth::Sweep sweep = render(kSymbols[1], {10, 0.3, false, false}, false);
  const int64_t duration = (static_cast<int64_t>(sweep.reflectance.size()) - 1) * td;
  feed_sweep(sweep, false, 0x1fe);  // all eight methods
  for (int32_t method = 1; method <= 8; ++method) {
    int64_t sum = 0;
    for (const Recorded& e : pass_of(method)) sum += e.width;
    EXPECT_LE(std::abs(sum - duration), td) << "method " << method;
  }
}

}  // namespace
}  // namespace gradex::testing
