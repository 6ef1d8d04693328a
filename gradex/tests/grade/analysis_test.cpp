// The grading driver's own arithmetic: profile scaling, PCS extremes and
// the decode checks of reader conditions.
#include <gtest/gtest.h>

#include <memory>

#include "base/records.h"
#include "base/settings.h"
#include "grade/analysis.h"
#include "grade/decode_checks.h"
#include "gradex.h"
#include "support/process_state.h"

namespace gradex {
namespace {

TEST(ScaleSample, CalibrationRangeMapsOntoTheConverterRange) {
  struct Case {
    uint16_t calmin, calmax, admin, admax, v, expected;
  };
  const Case cases[] = {
      {1000, 61000, 0, 65280, 31000, 32640},
      {1000, 61000, 0, 65280, 1000, 0},      // at CALMIN
      {1000, 61000, 0, 65280, 500, 0},       // below CALMIN
      {1000, 61000, 0, 65280, 65535, 65280}, // capped
      {1000, 1000, 0, 65280, 1652, 652},     // zero range: divides by 65280
      {2000, 1000, 0, 65280, 2652, 652},     // inverted range counts as zero range
      {0, 65280, 100, 100, 1000, 1000},      // zero converter range: full scale
      {0, 65280, 200, 100, 1000, 1000},      // inverted converter range
  };
  for (const Case& c : cases) {
    TNEWREADERINFO r{};
    r.CALMIN = c.calmin;
    r.CALMAX = c.calmax;
    r.ADMIN = c.admin;
    r.ADMAX = c.admax;
    EXPECT_EQ(scale_sample(c.v, r), c.expected) << c.calmin << ".." << c.calmax << " " << c.v;
  }
}

class PcsTest : public ::testing::Test {
 protected:
  testing::SettingsScope settings_;  // the default configuration, restored after the test
  std::unique_ptr<POLYSCAN_T, void (*)(POLYSCAN_T*)> v_{create_verification(1, kElementCapacity),
                                                        free_verification};
  ANSISCAN_T& as() { return *v_->SIP[0].ASP; }
};

TEST_F(PcsTest, MeansOfTheLightestAndDarkestInnerElements) {
  // Quiet zones 0 and BC are left out; 20 inner elements alternate.
  as().BC = 21;
  as().BIP[0].PEAK = 65000;
  as().BIP[21].PEAK = 65000;
  for (int b = 1; b < 21; ++b) as().BIP[b].PEAK = static_cast<uint16_t>(b % 2 ? 1000 + b : 50000 + b);
  PcsMeans m = pcs_extremes(as(), 30000);
  // Light: the eight highest of 50002..50020 (even b): 50020 .. 50006.
  EXPECT_FLOAT_EQ(m.light, (50020 + 50018 + 50016 + 50014 + 50012 + 50010 + 50008 + 50006) / 8.0f);
  // Dark: the eight lowest of 1001..1019 (odd b): 1001 .. 1015.
  EXPECT_FLOAT_EQ(m.dark, (1001 + 1003 + 1005 + 1007 + 1009 + 1011 + 1013 + 1015) / 8.0f);
}

TEST_F(PcsTest, TooFewElementsOrNoBarsGiveZero) {
  as().BC = 17;  // below 2 x 8 + 2
  EXPECT_EQ(pcs_extremes(as(), 100).light, 0.0f);
  as().BC = 30;
  general().pcsbars = 0;
  EXPECT_EQ(pcs_extremes(as(), 100).light, 0.0f);
  general().pcsbars = -3;
  EXPECT_EQ(pcs_extremes(as(), 100).dark, 0.0f);
}

TEST_F(PcsTest, ReaderConditionsBecomeMaskBits) {
  SCANINFO_T& s = v_->SIP[0];
  s.BCP->SYMB = NOSYMB;
  TNEWREADERINFO r{};
  r.WAVELENGTH = 0;
  uint32_t m = decode_checks(library_symbologies(), s, r);
  EXPECT_TRUE(m & ERRMASK_NODECODE);
  EXPECT_TRUE(m & ERRMASK_WAVELENGTH);
  r.WAVELENGTH = 0xFFFF;
  s.BCP->FLAGS = BARCODE_NEGATIVE;
  s.BCP->COOKED->LEN = 2;
  s.BCP->COOKED->TEXT[1] = 0xFF;
  s.TSP->RMAR.VALIDITY = MARGIN_BAD;
  m = decode_checks(library_symbologies(), s, r);
  EXPECT_TRUE(m & ERRMASK_TLM);
  EXPECT_TRUE(m & ERRMASK_NEGATIVE);
  EXPECT_TRUE(m & ERRMASK_BADCHAR);
  EXPECT_TRUE(m & ERRMASK_MARGIN);
  EXPECT_FALSE(m & ERRMASK_WAVELENGTH);
}

}  // namespace
}  // namespace gradex
