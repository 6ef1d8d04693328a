// Grouping of equal decodes, winning decodes, mismatch marks and the
// overall record of a verification.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "base/records.h"
#include "base/settings.h"
#include "grade/decode_checks.h"
#include "gradex.h"
#include "support/process_state.h"
#include "verify/averaging.h"

namespace gradex {
namespace {

// The fields a test sets for one scan; any it leaves out mean no error bits and a decodability
// grade of 4, which make() copies into the scan's ANSI parameters.
struct ScanFields {
  SYMB_E symb;
  std::vector<uint32_t> codewords;
  uint32_t errmask = 0;
  float decodability = 4.0f;
};

// Each test builds its verification through make() or create_verification directly, and the
// unique_ptr frees it with free_verification when it is replaced or when the test ends.
class AveragingTest : public ::testing::Test {
 protected:
  testing::SettingsScope settings_;  // the default configuration, restored after the test

  // Allocates one slot more than there are scans, fills slot i from the i-th entry, and gives
  // every scan the same grades, SC of 50000 and unit size of 1.5, so expected averages are easy to
  // work out. Calling it a second time in a test frees the previous verification through reset.
  PSP make(std::initializer_list<ScanFields> scans) {
    v_.reset(create_verification(static_cast<int>(scans.size()) + 1, kElementCapacity));
    int i = 0;
    for (const ScanFields& s : scans) {
      SCANINFO_T& scan = v_->SIP[i++];
      scan.BCP->SYMB = s.symb;
      scan.BCP->RAW->COUNT = static_cast<uint32_t>(s.codewords.size());
      for (size_t k = 0; k < s.codewords.size(); ++k) scan.BCP->RAW->CW[k] = s.codewords[k];
      scan.BCP->ERRMASK = s.errmask;
      ANSIPARM_T& p = *scan.COP->APP;
      // Decodability is the fifth of the eight values; all the others are grade 4.
      p = {4, 4, 4, 4, s.decodability, 4, 4, 4};
      scan.COP->AIP->SC = 50000;
      scan.COP->UNITSIZE = 1.5f;
    }
    v_->NUMSCANS = static_cast<uint16_t>(scans.size());
    return v_.get();
  }
  // The overall record sits in AVGE[0]; the tests below read each group's averages from AVGE[1]
  // onwards.
  const ANSIPARM_T& overall() const { return *v_->AVGE[0].APP; }
  const SCANINFO_T& scan(int i) const { return v_->SIP[i]; }

  struct Free {
    void operator()(POLYSCAN_T* p) const { free_verification(p); }
  };
  std::unique_ptr<POLYSCAN_T, Free> v_;
};

// Two scans agree on 1,2,3 and the newest reads 1,2,4. The expected decodability, 4 × 2 / 3,
// equals the mean of 4, 4 and 0, and decode and overall are expected to drop to 0.
TEST_F(AveragingTest, DisagreeingCleanScanZeroesTheDecode) {
  PSP v = make({{C39, {1, 2, 3}}, {C39, {1, 2, 3}}, {C39, {1, 2, 4}}});
  EXPECT_EQ(average_verification(v), 1);  // the newest scan disagrees
  EXPECT_EQ(v->NOUNIQUE, 2);
  EXPECT_EQ(scan(2).ROW, 1);
  EXPECT_TRUE(scan(2).BCP->ERRMASK & ERRMASK_MISMATCH);
  EXPECT_EQ(scan(2).ASP->STRU, DECODEMISMATCH);
  EXPECT_FLOAT_EQ(overall().DECODABILITY, 4.0f * 2 / 3);
  EXPECT_EQ(overall().DECODE, 0);
  EXPECT_EQ(overall().OVERALL, 0);
  EXPECT_EQ(v->AVGE[0].RAW->CW[2], 3u);  // scan 0 wins
}

// Unlike the previous test, the third scan failed to decode (ERRMASK_EDECFAIL) instead of
// disagreeing, so it must not be marked a mismatch and decode is expected to fall only to 4 × 2 /
// 3.
TEST_F(AveragingTest, FailedDecodeIsNotAMismatch) {
  PSP v = make({{C39, {1, 2, 3}}, {C39, {1, 2, 3}}, {C39, {}, ERRMASK_EDECFAIL}});
  EXPECT_EQ(average_verification(v), 0);
  EXPECT_FALSE(scan(2).BCP->ERRMASK & ERRMASK_MISMATCH);
  EXPECT_FLOAT_EQ(overall().DECODE, 4.0f * 2 / 3);   // 3 - 1 = 2 is not above 2
  EXPECT_FLOAT_EQ(overall().OVERALL, 4.0f * 2 / 3);
}

// The failed scan comes first, yet the two scans reading 5,6 are expected to win, so the overall
// record holds their two codewords.
TEST_F(AveragingTest, FailedFirstScanNeverWinsOverADecode) {
  PSP v = make({{C128, {}, ERRMASK_EDECFAIL}, {C128, {5, 6}}, {C128, {5, 6}}});
  EXPECT_EQ(average_verification(v), 0);
  EXPECT_EQ(v->AVGE[0].RAW->COUNT, 2u);
  EXPECT_EQ(scan(1).ASP->STRU, DECODEOK);
  EXPECT_FALSE(scan(0).BCP->ERRMASK & ERRMASK_MISMATCH);
  EXPECT_FLOAT_EQ(overall().DECODE, 4.0f * 2 / 3);  // 3 - 1 is not above 2
}

// Two failed scans are expected to form one group.
TEST_F(AveragingTest, AllFailedAndNoScans) {
  PSP v = make({{NOSYMB, {}, ERRMASK_EDECFAIL | ERRMASK_NODECODE},
                {NOSYMB, {}, ERRMASK_EDECFAIL | ERRMASK_NODECODE}});
  average_verification(v);
  EXPECT_EQ(v->NOUNIQUE, 1);
  EXPECT_EQ(overall().DECODE, 0);
  EXPECT_EQ(overall().OVERALL, 0);
  // With no scans the call must return 0 and leave NOUNIQUE at the sentinel 9.
  v->NUMSCANS = 0;
  v->NOUNIQUE = 9;
  EXPECT_EQ(average_verification(v), 0);
  EXPECT_EQ(v->NOUNIQUE, 9);  // nothing changes
}

// A second call must return the same bits, give an overall record equal byte for byte, and leave
// every scan's error mask unchanged, so no mismatch mark may be added twice.
TEST_F(AveragingTest, AveragingTwiceGivesTheSameResult) {
  PSP v = make({{C39, {1, 2, 3}}, {C39, {1, 2, 4}}, {C39, {1, 2, 3}}, {C39, {}, ERRMASK_EDECFAIL}});
  const int32_t first_bits = average_verification(v);
  const ANSIPARM_T first = overall();
  std::vector<uint32_t> masks;
  for (int i = 0; i < 4; ++i) masks.push_back(scan(i).BCP->ERRMASK);
  EXPECT_EQ(average_verification(v), first_bits);
  EXPECT_EQ(std::memcmp(&first, &overall(), sizeof first), 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(scan(i).BCP->ERRMASK, masks[i]);
}

// EAN decodes of 15 codewords, with and without three more starting with 58. With two add-on scans
// and one plain scan, the add-on is expected to win and the plain scan is not marked.
TEST_F(AveragingTest, EanAddonRule) {
  const std::vector<uint32_t> plain(15, 7);
  std::vector<uint32_t> addon(plain);
  addon.insert(addon.end(), {58, 1, 2});
  PSP v = make({{EAN, addon}, {EAN, addon}, {EAN, plain}});
  EXPECT_EQ(average_verification(v), 0);
  EXPECT_EQ(v->AVGE[0].RAW->COUNT, 18u);  // the add-on decode wins
  EXPECT_EQ(overall().DECODE, 4);         // the plain group is won too
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(scan(i).BCP->ERRMASK & ERRMASK_MISMATCH);

  // With three plain scans against one add-on scan, the majority is expected to decide instead.
  v = make({{EAN, addon}, {EAN, plain}, {EAN, plain}, {EAN, plain}});
  average_verification(v);
  EXPECT_EQ(v->AVGE[0].RAW->COUNT, 15u);  // one add-on scan, three plain: plain wins
  EXPECT_TRUE(scan(0).BCP->ERRMASK & ERRMASK_MISMATCH);
}

TEST_F(AveragingTest, EanPlainScanLosesItsDecodeWithFlagBit1) {
  const std::vector<uint32_t> plain(15, 7);
  std::vector<uint32_t> addon(plain);
  addon.insert(addon.end(), {58, 1, 2});
  // settings_ restores the default configuration after the test, so this flag does not reach other
  // tests.
  symbconf(EAN).FLAGS = 2;
  PSP v = make({{EAN, addon}, {EAN, addon}, {EAN, plain}});
  average_verification(v);
  EXPECT_EQ(scan(2).COP->APP->DECODE, 0);
  EXPECT_EQ(scan(0).COP->APP->DECODE, 4);
}

// Nine ITF codewords are expected to win over seven only when three scans agree on nine; with
// FLAGS set to 16, seven is expected to win even then.
TEST_F(AveragingTest, ItfLengthRule) {
  const std::vector<uint32_t> c7(7, 1), c9(9, 1);
  PSP v = make({{ITF, c7}, {ITF, c9}, {ITF, c9}, {ITF, c9}});
  average_verification(v);
  EXPECT_EQ(v->AVGE[0].RAW->COUNT, 9u);
  v = make({{ITF, c7}, {ITF, c9}, {ITF, c9}});
  average_verification(v);
  EXPECT_EQ(v->AVGE[0].RAW->COUNT, 7u);  // only two agree on 9
  symbconf(ITF).FLAGS = 16;
  v = make({{ITF, c7}, {ITF, c9}, {ITF, c9}, {ITF, c9}});
  average_verification(v);
  EXPECT_EQ(v->AVGE[0].RAW->COUNT, 7u);
}

// Two failed decodes with empty cooked texts are expected to group together. The second scan's
// unit size of 2.0 stays on the scan, while the overall record is expected to hold 1.5.
TEST_F(AveragingTest, UnitSizeAndFailedTextsGroup) {
  PSP v = make({{C39, {}, ERRMASK_EDECFAIL}, {C39, {}, ERRMASK_EDECFAIL}});
  v->SIP[1].COP->UNITSIZE = 2.0f;
  average_verification(v);
  EXPECT_EQ(v->NOUNIQUE, 1);  // empty texts compare equal
  EXPECT_EQ(scan(1).COP->UNITSIZE, 2.0f);  // a scan's own unit size is kept
  EXPECT_EQ(v->AVGE[0].UNITSIZE, 1.5f);
}

// RMIN 1000 and 2001 are expected to average to 1500, since 3001 / 2 truncates; SC 50000 and 40000
// give 45000, and the overall record takes that value from the only group.
TEST_F(AveragingTest, OverallIsTheWorstOfTheWonGroups) {
  PSP v = make({{C39, {1, 2, 3}}, {C39, {1, 2, 3}}});
  v->SIP[0].COP->AIP->RMIN = 1000;
  v->SIP[1].COP->AIP->RMIN = 2001;
  v->SIP[1].COP->AIP->SC = 40000;
  average_verification(v);
  EXPECT_EQ(v->AVGE[1].AIP->RMIN, 1500);  // integer mean within the group
  EXPECT_EQ(v->AVGE[1].AIP->SC, 45000);
  EXPECT_EQ(v->AVGE[0].AIP->SC, 45000);
}

// A caller's verification with far more slots than the core's own: three
// decodes taking turns over 30 scans still group and average per decode.
TEST_F(AveragingTest, ManyScansGroupAndAverageLikeFew) {
  // 31 slots for 30 scans, matching the one spare slot that make() adds.
  v_.reset(create_verification(31, kElementCapacity));
  for (int k = 0; k < 30; ++k) {
    SCANINFO_T& s = v_->SIP[k];
    s.BCP->SYMB = C39;
    s.BCP->RAW->COUNT = 3;
    // The first codeword is k % 3, so scan k belongs to decode k % 3 and each decode has ten
    // scans.
    s.BCP->RAW->CW[0] = static_cast<uint32_t>(k % 3);
    s.BCP->RAW->CW[1] = 7;
    s.BCP->RAW->CW[2] = 8;
    *s.COP->APP = {4, 4, 4, 4, 4, 4, 4, 4};
    // RMIN of 100 k makes the three group means differ by exactly 100.
    s.COP->AIP->RMIN = static_cast<uint16_t>(100 * k);
    s.COP->AIP->SC = 50000;
  }
  v_->NUMSCANS = 30;
  average_verification(v_.get());
  EXPECT_EQ(v_->NOUNIQUE, 3);
  // Group g holds scans g, g + 3, ... g + 27: RMIN 100 (g + 13.5) on average.
  EXPECT_EQ(v_->AVGE[1].AIP->RMIN, 1350);
  EXPECT_EQ(v_->AVGE[2].AIP->RMIN, 1450);
  EXPECT_EQ(v_->AVGE[3].AIP->RMIN, 1550);
  // With three groups of ten, only scans with k % 3 == 0, the group holding scan 0, are expected
  // to be free of the mismatch bit.
  for (int k = 0; k < 30; ++k)
    EXPECT_EQ((scan(k).BCP->ERRMASK & ERRMASK_MISMATCH) != 0, k % 3 != 0) << "scan " << k;
  EXPECT_EQ(overall().DECODE, 0.0f);  // two thirds of the clean scans disagree
}

// The expected ordering: equal scans give 0 and different symbologies give the difference of their
// SYMB values. A failed decode compares as 1 against a good one, and two failed decodes compare by
// cooked text.
TEST(CompareScans, OrderingAndFailedDecodes) {
  std::unique_ptr<POLYSCAN_T, void (*)(POLYSCAN_T*)> v(create_verification(2, kElementCapacity),
                                                       free_verification);
  SCANINFO_T& a = v->SIP[0];
  SCANINFO_T& b = v->SIP[1];
  a.BCP->SYMB = b.BCP->SYMB = C39;
  EXPECT_EQ(compare_scans(a, b), 0);
  b.BCP->SYMB = C128;
  EXPECT_EQ(compare_scans(a, b), C39 - C128);
  b.BCP->SYMB = C39;
  a.BCP->ERRMASK = ERRMASK_EDECFAIL;
  EXPECT_EQ(compare_scans(a, b), 1);
  b.BCP->ERRMASK = ERRMASK_EDECFAIL;
  a.BCP->COOKED->LEN = 1;
  a.BCP->COOKED->TEXT[0] = 'A';
  b.BCP->COOKED->LEN = 1;
  b.BCP->COOKED->TEXT[0] = 'B';
  EXPECT_LT(compare_scans(a, b), 0);
  a.BCP->ERRMASK = b.BCP->ERRMASK = 0;
  a.BCP->RAW->COUNT = b.BCP->RAW->COUNT = 1;
  // Subtracting these codewords as signed 32-bit values would overflow, but the result must still
  // be nonzero.
  a.BCP->RAW->CW[0] = 0x80000001u;  // bit-31 codewords compare without overflow
  b.BCP->RAW->CW[0] = 1;
  EXPECT_NE(compare_scans(a, b), 0);
}

// Each mask may hold several bits, and the expected result follows whichever bit comes first in
// the check order: REFFAIL wins over EADDELIM, WAVELENGTH over TLM, and ETOOSHORT and
// ESUBOPTIMALPACK still give DECODEOK.
TEST(DecodeResult, FirstBitOfTheOrderDecides) {
  struct Case {
    uint32_t mask;
    uint16_t result;
  };
  const Case cases[] = {
      {0, DECODEOK},
      {ERRMASK_ETOOSHORT, DECODEOK},
      {ERRMASK_ETOOSHORT | ERRMASK_ESUBOPTIMALPACK, DECODEOK},
      {ERRMASK_EUADDON, DECODEUNKNOWN},
      {ERRMASK_TLM | ERRMASK_WAVELENGTH, DECODEWAVELENGTH},
      {ERRMASK_TLM, DECODETLM},
      {ERRMASK_EADDELIM, DECODEADDELIM},
      {ERRMASK_REFFAIL | ERRMASK_EADDELIM, DECODEREFFAIL},
      {ERRMASK_CD | ERRMASK_MISMATCH, DECODECD},
  };
  // std::hex prints a failing mask in hexadecimal so its bits can be read off.
  for (const Case& c : cases) EXPECT_EQ(decode_result(c.mask), c.result) << std::hex << c.mask;
}

}  // namespace
}  // namespace gradex
