// Symbols of low contrast, as faded print or a dim photograph gives them:
// every sample lies within a narrow band of the scale, so the detection
// methods' fixed levels and steps see no edge in the sweep as delivered.
// Through live capture with the default flags, at 3 samples a module with
// blur and noise, eight seeds and both directions: every sweep reads the
// symbol whole with zint's text, and the grading measures the contrast as
// it was printed (low), not as detection saw it.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "api/library.h"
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

struct LowContrastCase {
  Symbology symbology;
  const char* data;
  double light;  // reflectance of the spaces, parts of full scale
  double dark;   // of the bars
};

void PrintTo(const LowContrastCase& c, std::ostream* os) {
  *os << "\"" << c.data << "\" light " << c.light << ", dark " << c.dark;
}

class LowContrastTest : public ::testing::TestWithParam<LowContrastCase> {
 protected:
  void SetUp() override { testing::start_graded_capture(); }
  void TearDown() override {
    release_library();
    testing::reset_finding();
  }
};

TEST_P(LowContrastTest, EverySweepReadsWholeAndGradesItsContrast) {
  const LowContrastCase& c = GetParam();
  const synth::Symbol symbol = synth::encode(c.symbology, c.data);
  ASSERT_TRUE(symbol.ok()) << symbol.error;
  const synth::Runs runs = synth::runs(symbol);
  const std::string want = testing::expected_text(c.symbology, symbol.text);
  for (uint32_t seed = 1; seed <= 8; ++seed)
    for (bool reversed : {false, true}) {
      synth::SweepOptions o = testing::ideal_sweep(reversed);
      o.light = c.light * 255;  // 8-bit samples, as a photograph's
      o.dark = c.dark * 255;
      o.samples_per_module = 3;
      o.aperture = 0.5;
      o.noise = 0.004 * 255;
      o.print.seed = seed;
      o.print.quiet_before = 11 + 0.29 * seed;  // the symbol's phase against the samples
      o.print.quiet_after = 11;
      const std::vector<uint8_t> samples = synth::sweep(runs, o).u8();
      const int before = EndToEndHost::decodes;
      gradex_inch(samples.data(), static_cast<int32_t>(samples.size()), 0, 1);
      gradex_inch(nullptr, 0, 0, 1);
      gradex_thaw();
      const std::string where = "seed " + std::to_string(seed) + (reversed ? " reversed" : " forwards");
      ASSERT_GT(EndToEndHost::decodes, before) << where << ": nothing read";
      const SCANINFO_T& scan = gradex_data()->SIP[0];
      EXPECT_EQ(testing::verdict(scan, want), Verdict::kWhole)
          << where << ": \"" << testing::text_of(*scan.BCP->COOKED) << "\"";
      // Symbol contrast below 40 % grades D at best.
      EXPECT_LE(scan.COP->APP->SYMBOLCONTRAST, 1.0f) << where;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Families, LowContrastTest,
    ::testing::Values(LowContrastCase{Symbology::kUpcE, "0123456", 0.55, 0.40},
                      LowContrastCase{Symbology::kEan13, "501234567890", 0.60, 0.35},
                      LowContrastCase{Symbology::kCode128, "LOW-1234", 0.50, 0.30},
                      LowContrastCase{Symbology::kCode39, "FADED42", 0.70, 0.55},
                      LowContrastCase{Symbology::kDataBarOmni, "0950110153001", 0.45, 0.30}));

}  // namespace
}  // namespace gradex
