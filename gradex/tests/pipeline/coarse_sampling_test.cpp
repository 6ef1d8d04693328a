// Codabar swept at 1.6 to 2 samples a module, as a photograph of a small
// symbol gives it: elements come out in whole samples and every edge of the
// print is jittered, so within one character a narrow element can measure
// as wide as a wide one nearly does.  Through live capture with the default
// flags, at several print gains and ratios, eight seeds (edge jitter and
// the symbol's phase against the samples) and both directions: every sweep
// reads the symbol whole with zint's text.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "api/library.h"
#include "base/core_state.h"
#include "gradex.h"
#include "support/decoder_test_support.h"
#include "support/read_verdict.h"
#include "support/zint_text.h"
#include "synth/synth.h"

namespace gradex {
namespace {

using synth::Symbology;
using testing::EndToEndHost;
using testing::Verdict;

struct CoarseCase {
  const char* data;
  double ratio;  // wide-to-narrow ratio
  double samples_per_module;
  double gain;  // print gain, modules
};

void PrintTo(const CoarseCase& c, std::ostream* os) {
  *os << "Codabar \"" << c.data << "\" ratio " << c.ratio << ", " << c.samples_per_module
      << " samples a module, gain " << c.gain;
}

class CoarseSamplingTest : public ::testing::TestWithParam<CoarseCase> {
 protected:
  void SetUp() override { testing::start_graded_capture(); }
  void TearDown() override {
    release_library();
    testing::reset_finding();
  }

  // The verdict on the read that stands after the sweep; its text in `text`.
  static Verdict feed(const std::vector<uint8_t>& samples, const std::string& want,
                      std::string& text) {
    const int before = EndToEndHost::decodes;
    gradex_inch(samples.data(), static_cast<int32_t>(samples.size()), 0, 1);
    gradex_inch(nullptr, 0, 0, 1);
    gradex_thaw();
    if (EndToEndHost::decodes == before) return Verdict::kNoDecode;
    const SCANINFO_T& scan = gradex_data()->SIP[0];
    text = testing::text_of(*scan.BCP->COOKED);
    return testing::verdict(scan, want);
  }
};

TEST_P(CoarseSamplingTest, EverySweepReadsWhole) {
  const CoarseCase& c = GetParam();
  const synth::Symbol symbol = synth::encode(Symbology::kCodabar, c.data);
  ASSERT_TRUE(symbol.ok()) << symbol.error;
  const synth::Runs runs = synth::two_width(synth::runs(symbol), c.ratio);
  const std::string want = testing::expected_text(Symbology::kCodabar, symbol.text);
  for (uint32_t seed = 1; seed <= 8; ++seed)
    for (bool reversed : {false, true}) {
      synth::SweepOptions o = testing::ideal_sweep(reversed);
      o.light = 0.85 * 255;  // 8-bit samples, as a photograph's
      o.dark = 0.05 * 255;
      o.samples_per_module = c.samples_per_module;
      o.aperture = 0;
      o.print.seed = seed;
      o.print.gain = c.gain;
      o.print.jitter = 0.2;
      o.print.quiet_before = 10 + 0.29 * seed;  // the symbol's phase against the samples
      o.print.quiet_after = 10;
      std::string text;
      const Verdict v = feed(synth::sweep(runs, o).u8(), want, text);
      EXPECT_EQ(v, Verdict::kWhole) << "seed " << seed << (reversed ? " reversed" : " forwards")
                                    << ": verdict " << static_cast<int>(v) << " \"" << text
                                    << "\"";
    }
}

INSTANTIATE_TEST_SUITE_P(Codabar, CoarseSamplingTest,
                         ::testing::Values(CoarseCase{"A123456789012A", 2.5, 2.0, 0.1},
                                           CoarseCase{"A123456789012A", 2.5, 2.0, 0.2},
                                           CoarseCase{"B0123456789-$:/.+D", 3.0, 1.6, 0.0},
                                           CoarseCase{"B0123456789-$:/.+D", 2.5, 1.7, 0.1},
                                           CoarseCase{"B0123456789-$:/.+D", 2.5, 2.0, 0.2}));

}  // namespace
}  // namespace gradex
