#include "find/finder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/mock_symbology.h"
#include "support/test_sweep.h"

namespace gradex {
namespace {

using testing::g_mocks;
using testing::kAtLimit;
using testing::MockBehaviour;
using testing::OwnedBarcode;
using testing::text_of;

constexpr uint16_t kQuietZone = 500;
constexpr int32_t kCandidate = 1;  // ring position of the leading quiet zone

// The finder driven element by element, as the scan driver drives it.
class FinderTest : public ::testing::Test, public testing::TestSweep {
 protected:
  void SetUp() override { testing::reset_finding(); }
  void TearDown() override { testing::reset_finding(); }
  // The settings, the descriptors and the test's sweep afresh.
  void reset_finding() {
    testing::reset_finding();
    symbologies = library_symbologies();
    sweep.reset();
  }
  MockBehaviour& install_mock(int symb, MockBehaviour behaviour = {}) {
    return testing::install_mock(symbologies, symb, std::move(behaviour));
  }

  int32_t feed(uint8_t type, uint16_t width = 50, int32_t passes_left = 0) {
    last = push_element(width, 0, type);
    return find_symbol(&barcode.bc, last, passes_left);
  }
  // Scan start at 0 and the quiet zone (light unless told) at 1.
  void lead_in(uint8_t quiet_type = ELEM_LIGHT) {
    feed(ELEM_SCAN_START, 10);
    feed(quiet_type, kQuietZone);
  }
  // n elements alternating from dark; answers the last answer.
  int32_t bars(int n) {
    int32_t r = -1;
    for (int i = 0; i < n; ++i) r = feed(i % 2 == 0 ? ELEM_DARK : ELEM_LIGHT);
    return r;
  }

  OwnedBarcode barcode;
  int32_t last = -1;
};

TEST_F(FinderTest, TheTryOrderDecidesWhichSymbologyReadsFirst) {
  MockBehaviour ean;
  ean.start_pos = kCandidate;
  ean.start_result = 0x11;
  ean.mock_checks = true;  // its check digit agrees: a clean read
  install_mock(EAN, ean);
  MockBehaviour c39;
  c39.start_pos = kCandidate;
  install_mock(C39, c39);

  lead_in();
  EXPECT_EQ(bars(20), FIND_PENDING);
  EXPECT_EQ(feed(ELEM_TIMEOUT, 8192), FIND_DECODED);
  EXPECT_EQ(barcode.bc.SYMB, EAN);
  ASSERT_EQ(g_mocks[EAN].reads.size(), 1u);
  const testing::ReadCall& call = g_mocks[EAN].reads[0];
  EXPECT_EQ(call.s, kCandidate);
  EXPECT_EQ(call.e, last);
  EXPECT_EQ(call.direction, 0x11);  // the start result, unchanged
  EXPECT_EQ(call.struc, symbconf(EAN).STRUC);
  EXPECT_TRUE(g_mocks[C39].reads.empty());

  // Code 39 ahead of EAN/UPC.
  reset_finding();
  install_mock(EAN, ean);
  install_mock(C39, c39);
  persistent().decorder[0] = C39;
  persistent().decorder[1] = EAN;
  lead_in();
  bars(20);
  EXPECT_EQ(feed(ELEM_TIMEOUT, 8192), FIND_DECODED);
  EXPECT_EQ(barcode.bc.SYMB, C39);
  EXPECT_TRUE(g_mocks[EAN].reads.empty());
}

// EAN/UPC reads first and is rejected for one reason; MSI, next in the try
// order that has a start, is then asked and accepted.
TEST_F(FinderTest, ARejectedReadPassesTheSymbolToTheNextSymbology) {
  struct Case {
    std::string name;
    void (*setup)(MockBehaviour& ean);
    uint8_t quiet_type = ELEM_LIGHT;
  };
  const Case cases[] = {
      {"read failed", [](MockBehaviour& m) { m.read_ok = false; }},
      {"too few codewords",
       [](MockBehaviour& m) {
         m.codes = {1, 2, 3, 4};
         symbconf(EAN).LENGTH[0] = 5;
       }},
      {"too many codewords", [](MockBehaviour&) { symbconf(EAN).LENGTH[1] = 4; }},
      {"text error with fmterr",
       [](MockBehaviour& m) {
         m.text_error = EBADCHAR;
         symbconf(EAN).FMTERR = 1;
       }},
      {"negative image with failnegs", [](MockBehaviour&) { general().failnegs = 1; }, ELEM_DARK},
      {"validation rejects the codewords", [](MockBehaviour& m) { m.validate_error = ESTOP; }},
      {"check digit the symbology always carries is wrong",
       [](MockBehaviour& m) {
         m.mock_checks = true;
         m.cd_calc[0] = '5';
         m.cd_read[0] = '6';
       }},
      {"enforced check character mismatch",
       [](MockBehaviour& m) {
         m.mock_checks = true;
         m.cd_calc[0] = '5';
         m.cd_read[0] = '6';
         symbconf(EAN).CDMTHD[0] = 1;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_finding();
    MockBehaviour ean;
    ean.start_pos = kCandidate;
    c.setup(ean);
    install_mock(EAN, ean);
    MockBehaviour msi;
    msi.start_pos = kCandidate;
    msi.text = "MSI";
    msi.mock_checks = true;  // its check digit agrees: a clean read
    install_mock(MSI, msi);

    lead_in(c.quiet_type);
    bars(20);
    EXPECT_EQ(feed(ELEM_TIMEOUT, 8192), FIND_DECODED);
    EXPECT_EQ(g_mocks[EAN].reads.size(), 1u);
    EXPECT_EQ(barcode.bc.SYMB, MSI);
    EXPECT_EQ(text_of(*barcode.bc.COOKED), "MSI");
  }
}

// A read that validation rejects in the first of two passes ends nothing:
// a clean read of the last pass is decoded instead; without one, the
// rejected read is decoded when the last pass ends.
TEST_F(FinderTest, ARejectedReadIsHeldUntilTheLastPassEnds) {
  for (bool clean_in_last_pass : {true, false}) {
    SCOPED_TRACE(clean_in_last_pass);
    reset_finding();
    MockBehaviour ean;
    ean.start_pos = kCandidate;
    ean.validate_error = ESTOP;
    ean.mock_checks = true;
    install_mock(EAN, ean);
    MockBehaviour msi;
    msi.start_width = clean_in_last_pass ? kQuietZone + 1 : 1;
    msi.text = "MSI";
    msi.mock_checks = true;
    install_mock(MSI, msi);

    lead_in();
    bars(20);
    EXPECT_EQ(feed(ELEM_TIMEOUT, 8192, 1), FIND_NOTHING);
    EXPECT_EQ(feed(ELEM_SCAN_END, 20, 1), FIND_NOTHING);
    ASSERT_EQ(g_mocks[EAN].reads.size(), 1u);

    feed(ELEM_SCAN_START, 10);
    const int32_t second_quiet_zone = ring_pos(last + 1);
    feed(ELEM_LIGHT, kQuietZone + 1);
    bars(20);
    if (clean_in_last_pass) {
      EXPECT_EQ(feed(ELEM_TIMEOUT, 8192), FIND_DECODED);
      EXPECT_EQ(barcode.bc.SYMB, MSI);
      EXPECT_EQ(barcode.bc.BARCODE_START, second_quiet_zone);
    } else {
      // A time-out of the last pass is not yet its end.
      EXPECT_EQ(feed(ELEM_TIMEOUT, 8192), FIND_INCOMPLETE);
      EXPECT_EQ(feed(ELEM_SCAN_END, 20), FIND_DECODED);
      EXPECT_EQ(barcode.bc.SYMB, EAN);
      EXPECT_EQ(barcode.bc.BARCODE_START, kCandidate);
      EXPECT_EQ(barcode.bc.BARCODE_END, kCandidate + 10);
      EXPECT_EQ(text_of(*barcode.bc.COOKED), "ABCDE");
      EXPECT_TRUE(finder_state().salvage.empty());
    }
  }
}

// A clean read whose candidate is no quiet zone (not wider than the three
// elements after it) gives way to a clean read behind one; it is decoded
// only when none follows.
TEST_F(FinderTest, AReadWithoutALeadingQuietZoneGivesWayToOneWithIt) {
  for (bool framed_read_follows : {true, false}) {
    SCOPED_TRACE(framed_read_follows);
    reset_finding();
    MockBehaviour c39;
    c39.start_pos = kCandidate + 3;  // a bar inside the first run of bars
    install_mock(C39, c39);
    MockBehaviour msi;
    msi.start_pos = kCandidate + 11;
    msi.text = "MSI";
    msi.mock_checks = true;
    install_mock(MSI, msi);

    lead_in();
    bars(10);
    feed(ELEM_LIGHT, framed_read_follows ? kQuietZone : 50);
    bars(20);
    ASSERT_EQ(feed(ELEM_TIMEOUT, 8192), FIND_DECODED);
    EXPECT_EQ(barcode.bc.SYMB, framed_read_follows ? MSI : C39);
    EXPECT_EQ(barcode.bc.BARCODE_START, framed_read_follows ? kCandidate + 11 : kCandidate + 3);
  }
}

// A read that ends among the symbol's bars, short of a margin as wide as
// its leading quiet zone, is a part of a longer symbol: a whole read after
// it takes its place, and it stands only when none comes.
TEST_F(FinderTest, AReadWithoutItsTrailingMarginGivesWayToAWholeOne) {
  for (bool whole_read_follows : {true, false}) {
    SCOPED_TRACE(whole_read_follows);
    reset_finding();
    MockBehaviour c39;
    c39.start_pos = kCandidate;
    c39.own_margins = true;  // ends at kCandidate + 10, a bar
    install_mock(C39, c39);
    if (whole_read_follows) {
      MockBehaviour msi;
      msi.start_pos = kCandidate + 11;
      msi.end_offset = kAtLimit;
      msi.own_margins = true;
      msi.text = "MSI";
      msi.mock_checks = true;
      install_mock(MSI, msi);
    }
    lead_in();
    bars(10);
    feed(ELEM_LIGHT, kQuietZone);
    bars(21);  // the whole symbol ends with a bar before the time-out
    ASSERT_EQ(feed(ELEM_TIMEOUT, 8192), FIND_DECODED);
    EXPECT_EQ(barcode.bc.SYMB, whole_read_follows ? MSI : C39);
    EXPECT_EQ(barcode.bc.BARCODE_START, whole_read_follows ? kCandidate + 11 : kCandidate);
  }
}

// A read from the scan-start element stands at once only when the pass
// begins with a bar.  When it begins with its light quiet zone, such a
// read takes the zone for its first bar: it gives way to the read behind
// the zone, and is decoded only when nothing else reads.
TEST_F(FinderTest, AReadFromTheScanStartStandsAtOnceOnlyWhenThePassBeginsWithABar) {
  struct Case {
    bool light_lead;
    bool read_behind_zone;
    int32_t symb;
    int32_t start;
  };
  const Case cases[] = {
      {false, false, CBAR, 0},
      {false, true, CBAR, 0},
      {true, true, MSI, kCandidate},
      {true, false, CBAR, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.light_lead) + " " + std::to_string(c.read_behind_zone));
    reset_finding();
    MockBehaviour cbar;
    cbar.start_pos = 0;
    install_mock(CBAR, cbar);
    if (c.read_behind_zone) {
      MockBehaviour msi;
      msi.start_pos = kCandidate;
      msi.text = "MSI";
      msi.mock_checks = true;
      install_mock(MSI, msi);
    }
    feed(ELEM_SCAN_START, 0);
    if (c.light_lead) feed(ELEM_LIGHT, kQuietZone);
    bars(20);
    ASSERT_EQ(feed(ELEM_TIMEOUT, 8192), FIND_DECODED);
    EXPECT_EQ(barcode.bc.SYMB, c.symb);
    EXPECT_EQ(barcode.bc.BARCODE_START, c.start);
  }
}

TEST_F(FinderTest, ATextErrorWithoutFmterrIsKeptAsTheFormatError) {
  MockBehaviour ean;
  ean.start_pos = kCandidate;
  ean.text_error = ESUBOPTIMALPACK;
  install_mock(EAN, ean);
  lead_in();
  bars(20);
  EXPECT_EQ(feed(ELEM_TIMEOUT, 8192), FIND_DECODED);
  EXPECT_EQ(barcode.bc.FORMERR, ESUBOPTIMALPACK);
}

TEST_F(FinderTest, WhenEveryReadIsRejectedNothingIsDecoded) {
  MockBehaviour c39;
  c39.start_pos = kCandidate;
  install_mock(C39, c39);
  symbconf(C39).LENGTH[1] = 2;
  lead_in();
  bars(20);
  run_start_tests(kCandidate);
  EXPECT_EQ(read_symbol(&barcode.bc, kCandidate, last), kCandidate);
  EXPECT_EQ(barcode.bc.SYMB, NOSYMB);
  EXPECT_EQ(barcode.raw.COUNT, 0u);
}

TEST_F(FinderTest, APendingStartWaitsForATimeOutWithoutAdvancing) {
  MockBehaviour c39;
  c39.start_pos = kCandidate;
  install_mock(C39, c39);
  lead_in();
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(feed(i % 2 ? ELEM_LIGHT : ELEM_DARK), i == 0 ? FIND_NOTHING : FIND_PENDING) << i;
  }
  EXPECT_TRUE(finder_state().start_pending);
  EXPECT_EQ(finder_state().position, kCandidate);
  EXPECT_TRUE(g_mocks[C39].reads.empty());
  EXPECT_EQ(feed(ELEM_SCAN_END, 20), FIND_DECODED);
  EXPECT_FALSE(finder_state().start_pending);
}

TEST_F(FinderTest, SkiptotmoDecidesWhereTheFinderGoesOnAfterADecode) {
  struct Case {
    int32_t skiptotmo;
    bool at_end_of_symbol, at_trigger, locked;
  } cases[] = {{0, true, false, false},
               {1, false, true, false},
               {2, false, true, true},
               {5, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skiptotmo);
    reset_finding();
    general().skiptotmo = c.skiptotmo;
    MockBehaviour c39;
    c39.start_pos = kCandidate;
    c39.end_offset = 12;
    install_mock(C39, c39);
    lead_in();
    bars(20);
    ASSERT_EQ(feed(ELEM_TIMEOUT, 8192), FIND_DECODED);
    const int32_t expected = c.at_end_of_symbol ? kCandidate + 12
                             : c.at_trigger     ? last
                                                : kCandidate;
    EXPECT_EQ(finder_state().position, expected);
    EXPECT_EQ(finder_state().locked, c.locked);
  }
}

TEST_F(FinderTest, ALockedFinderAnswersSevenUntilTheLastPassEnds) {
  general().skiptotmo = 2;
  MockBehaviour c39;
  c39.start_pos = kCandidate;
  install_mock(C39, c39);
  lead_in();
  bars(20);
  ASSERT_EQ(feed(ELEM_TIMEOUT, 8192, 1), FIND_DECODED);
  EXPECT_EQ(bars(5), FIND_LOCKED);
  EXPECT_EQ(feed(ELEM_TIMEOUT, 8192, 1), FIND_LOCKED);
  EXPECT_EQ(feed(ELEM_SCAN_END, 20, 1), FIND_LOCKED);  // not the last pass
  EXPECT_EQ(feed(ELEM_SCAN_START, 10, 0), FIND_LOCKED);
  EXPECT_NE(feed(ELEM_SCAN_END, 20, 0), FIND_LOCKED);
  EXPECT_FALSE(finder_state().locked);
}

TEST_F(FinderTest, AStartThatNeverReadsIsSalvagedAtTheLastPassesEnd) {
  MockBehaviour c39;
  c39.start_pos = kCandidate;
  c39.read_ok = false;
  install_mock(C39, c39);
  lead_in();
  bars(20);
  // Not the last pass: the record is kept, nothing reported.
  EXPECT_EQ(feed(ELEM_TIMEOUT, 8192, 1), FIND_NOTHING);
  const int32_t first_end = last;
  const SalvageRecord rec = finder_state().salvage;
  EXPECT_EQ(rec.start, kCandidate);
  EXPECT_EQ(rec.end, first_end);
  EXPECT_EQ(rec.symb, C39);
  bars(20);
  EXPECT_EQ(feed(ELEM_SCAN_END, 20, 0), FIND_INCOMPLETE);
  EXPECT_EQ(finder_state().position, last);
  EXPECT_EQ(finder_state().salvage.end, first_end);  // the first failed read is kept

  barcode.raw.COUNT = 7;
  barcode.text.LEN = 3;
  EXPECT_EQ(take_salvage(&barcode.bc), 0);
  EXPECT_EQ(barcode.bc.BARCODE_START, kCandidate);
  EXPECT_EQ(barcode.bc.BARCODE_END, first_end);
  EXPECT_EQ(barcode.bc.BC, first_end - kCandidate);
  EXPECT_EQ(barcode.bc.SYMB, C39);
  EXPECT_EQ(barcode.bc.FLAGS, 0);
  EXPECT_EQ(barcode.raw.COUNT, 0u);
  EXPECT_EQ(barcode.text.LEN, 0);
  EXPECT_TRUE(finder_state().salvage.empty());
  EXPECT_EQ(take_salvage(&barcode.bc), -1);
}

TEST_F(FinderTest, SalvageSymbologyTakesTheLastStartedEntryOfTheTryOrder) {
  struct Case {
    std::string name;
    std::vector<int32_t> order;
    std::vector<int> started;
    SYMB_E expected;
  } cases[] = {
      {"last entry with a start", {0, 1, 3, 4, 2, 5, 7, 6}, {0, 4, 2}, ITF},
      {"GS1 DataBar is never chosen", {0, 1, 3, 4, 2, 5, 7, 6}, {1, 5}, C39},
      {"only GS1 DataBar", {0, 1, 3, 4, 2, 5, 7, 6}, {5}, NOSYMB},
      {"entries outside the table are skipped", {3, 9, -1, 8, 1, 100, -7, 12}, {1, 3}, C39},
      {"none", {0, 1, 3, 4, 2, 5, 7, 6}, {}, NOSYMB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_finding();
    for (int i = 0; i < kSymbologies; ++i) persistent().decorder[i] = c.order[i];
    // The symbologies of the case find a start at the candidate, the others
    // are not tested there.
    for (int i = 0; i < kSymbologies; ++i) symbconf(i).ENABLE = 0;
    for (int started : c.started) {
      MockBehaviour any;
      any.start_pos = kCandidate;
      install_mock(started, any);
      symbconf(started).ENABLE = 1;
    }
    lead_in();
    bars(4);
    run_start_tests(kCandidate);
    EXPECT_EQ(salvage_symbology(), c.expected);
  }
}

TEST_F(FinderTest, ReadSymbolSkipsTryOrderEntriesOutsideTheTable) {
  MockBehaviour c39;
  c39.start_pos = kCandidate;
  install_mock(C39, c39);
  const int32_t order[kSymbologies] = {-1, 8, 1000, C39, 0, 0, 0, 0};
  for (int i = 0; i < kSymbologies; ++i) persistent().decorder[i] = order[i];
  lead_in();
  bars(20);
  EXPECT_EQ(feed(ELEM_TIMEOUT, 8192), FIND_DECODED);
  EXPECT_EQ(barcode.bc.SYMB, C39);
}

TEST_F(FinderTest, ADisabledSymbologyIsNeitherTestedNorSalvaged) {
  MockBehaviour c39;
  c39.start_pos = kCandidate;
  c39.read_ok = false;
  install_mock(C39, c39);
  symbconf(C39).ENABLE = 0;
  lead_in();
  bars(20);
  EXPECT_EQ(feed(ELEM_SCAN_END, 20), FIND_NOTHING);
  EXPECT_TRUE(g_mocks[C39].start_tests.empty());
  EXPECT_EQ(start_result(C39), 0);
  EXPECT_TRUE(finder_state().salvage.empty());
}

// The finder takes the settings afresh at every element: a symbology
// disabled or enabled while a start is pending takes part from the next
// position examined on, and the pending start is read with the start
// results its own tests left.
TEST_F(FinderTest, SettingsChangedWhileAStartIsPendingCountFromTheNextPosition) {
  MockBehaviour any;
  any.start_pos = testing::kAnyPosition;
  any.read_ok = false;
  install_mock(C39, any);
  install_mock(C128, any);
  symbconf(C128).ENABLE = 0;
  lead_in();
  EXPECT_EQ(bars(10), FIND_PENDING);
  EXPECT_EQ(g_mocks[C39].start_tests, (std::vector<int32_t>{0}));

  symbconf(C39).ENABLE = 0;
  symbconf(C128).ENABLE = 1;
  EXPECT_EQ(feed(ELEM_SCAN_END, 20), FIND_INCOMPLETE);
  EXPECT_EQ(g_mocks[C39].start_tests, (std::vector<int32_t>{0}));
  ASSERT_EQ(g_mocks[C39].reads.size(), 1u);
  EXPECT_EQ(g_mocks[C39].reads[0].s, 0);
  // Positions 1 up to the last one with minbars elements from it.
  const std::vector<int32_t> tested{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  EXPECT_EQ(g_mocks[C128].start_tests, tested);
  ASSERT_EQ(g_mocks[C128].reads.size(), tested.size());
  for (size_t i = 0; i < tested.size(); ++i) EXPECT_EQ(g_mocks[C128].reads[i].s, tested[i]);
}

TEST_F(FinderTest, TheQuietZoneModeTestsOnlyWideOrEdgelessCandidates) {
  MockBehaviour c39;
  install_mock(C39, c39);
  symbconf(C39).START = static_cast<uint8_t>((symbconf(C39).START & ~3) | 1);
  push_element(10, 0, ELEM_SCAN_START);  // 0
  push_element(100, 0, ELEM_LIGHT);      // 1: as wide as the next two
  push_element(60, 0, ELEM_DARK);        // 2
  push_element(40, 0, ELEM_LIGHT);       // 3: narrower than the next two
  push_element(50, 0, ELEM_DARK);        // 4
  push_element(8192, 0, ELEM_TIMEOUT);   // 5: narrower, but a time-out
  push_element(9000, 0, ELEM_LIGHT);     // 6
  push_element(9000, 0, ELEM_DARK);      // 7
  for (int32_t q = 1; q <= 5; ++q) run_start_tests(q);
  EXPECT_EQ(g_mocks[C39].start_tests, (std::vector<int32_t>{1, 5}));

  // Mode 0 tests every candidate.
  symbconf(C39).START &= static_cast<uint8_t>(~3);
  g_mocks[C39].start_tests.clear();
  for (int32_t q = 1; q <= 5; ++q) run_start_tests(q);
  EXPECT_EQ(g_mocks[C39].start_tests, (std::vector<int32_t>{1, 2, 3, 4, 5}));
}

TEST_F(FinderTest, ReadDirectionAndElementCountSetTheScansOrientation) {
  struct Case {
    uint8_t lead_type;
    int32_t elements, direction;
    bool reversed, lmdark;
  } cases[] = {
      {ELEM_LIGHT, 60, 1, false, false}, {ELEM_LIGHT, 61, 1, false, false},
      {ELEM_LIGHT, 60, 2, true, false},  {ELEM_LIGHT, 61, 2, true, true},
      {ELEM_DARK, 61, 1, false, true},   {ELEM_DARK, 60, 2, true, true},
      {ELEM_DARK, 61, 2, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << int(c.lead_type) << " " << c.elements << " " << c.direction);
    reset_finding();
    MockBehaviour c39;
    c39.start_pos = kCandidate;
    c39.end_offset = c.elements;
    c39.direction_out = c.direction;
    install_mock(C39, c39);
    lead_in(c.lead_type);
    bars(70);
    ASSERT_EQ(feed(ELEM_TIMEOUT, 8192), FIND_DECODED);
    const BARCODE_T& bc = barcode.bc;
    EXPECT_EQ(bc.BC, c.elements);
    EXPECT_EQ((bc.FLAGS & BARCODE_REVERSED) != 0, c.reversed);
    EXPECT_EQ((bc.FLAGS & BARCODE_LMDARK) != 0, c.lmdark);
    EXPECT_EQ((bc.FLAGS & BARCODE_NEGATIVE) != 0, c.lead_type == ELEM_DARK);
    EXPECT_EQ(bc.BARCODE_START, c.reversed ? kCandidate + c.elements : kCandidate);
    EXPECT_EQ(bc.BARCODE_END, c.reversed ? kCandidate : kCandidate + c.elements);
  }
}

TEST_F(FinderTest, ADarkLeadingElementSetsPolarityBySymbology) {
  struct Case {
    std::string name;
    int symb;
    uint32_t first_codeword;
    int32_t failnegs;
    bool accepted;
    uint16_t flags;
  } cases[] = {
      {"GS1 DataBar guard", RSS, 0xFFFFFF, 1, true, BARCODE_LMDARK},
      {"GS1 DataBar flagged guard", RSS, 0x40FFFFFF, 1, true, BARCODE_LMDARK},
      {"GS1 DataBar undecoded first", RSS, 0xFFFFFFFF, 1, true, BARCODE_LMDARK | BARCODE_NEGATIVE},
      {"GS1 DataBar data first", RSS, 0x123, 1, true, BARCODE_LMDARK | BARCODE_NEGATIVE},
      {"MSI despite failnegs", MSI, 7, 1, true, BARCODE_LMDARK | BARCODE_NEGATIVE},
      {"Code 39", C39, 7, 0, true, BARCODE_LMDARK | BARCODE_NEGATIVE},
      {"Code 39 with failnegs", C39, 7, 1, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_finding();
    general().failnegs = c.failnegs;
    MockBehaviour m;
    m.start_pos = kCandidate;
    m.codes = {c.first_codeword, 2, 3, 4};
    install_mock(c.symb, m);
    lead_in(ELEM_DARK);
    bars(20);
    EXPECT_EQ(feed(ELEM_TIMEOUT, 8192) == FIND_DECODED, c.accepted);
    if (c.accepted) {
      EXPECT_EQ(barcode.bc.FLAGS, c.flags);
    }
  }
}

TEST_F(FinderTest, LongReadsAreCutTo99OnAccept) {
  MockBehaviour ean;
  ean.start_pos = kCandidate;
  ean.codes.assign(150, 7);
  ean.codes[98] = 98;
  ean.codes[99] = 99;
  ean.text = std::string(149, 'x').append("!");
  ean.mock_checks = true;
  install_mock(EAN, ean);
  symbconf(EAN).LENGTH[1] = 200;
  lead_in();
  bars(20);
  ASSERT_EQ(feed(ELEM_TIMEOUT, 8192), FIND_DECODED);
  EXPECT_EQ(barcode.raw.COUNT, 99u);
  EXPECT_EQ(barcode.raw.CW[98], 98u);
  EXPECT_EQ(barcode.text.LEN, 99);
  EXPECT_EQ(text_of(barcode.text), std::string(99, 'x'));
  // The text check works on the text as it is stored.
  EXPECT_EQ(g_mocks[EAN].text_seen_by_check, std::string(99, 'x'));
}

TEST_F(FinderTest, AReadPastTheWorkListsCapacityFails) {
  MockBehaviour c39;
  c39.start_pos = kCandidate;
  c39.codes.assign(kWorkCodewords + 1, 7);
  install_mock(C39, c39);
  symbconf(C39).LENGTH[1] = 65535;
  lead_in();
  bars(20);
  EXPECT_NE(feed(ELEM_TIMEOUT, 8192), FIND_DECODED);

  reset_finding();
  c39.codes.assign(kWorkCodewords, 7);
  install_mock(C39, c39);
  symbconf(C39).LENGTH[1] = 65535;
  lead_in();
  bars(20);
  EXPECT_EQ(feed(ELEM_TIMEOUT, 8192), FIND_DECODED);
}

// UPC-E: with either quiet zone too narrow the check digit decides.
TEST_F(FinderTest, ANarrowUpceQuietZoneNeedsTheRightCheckDigit) {
  struct Case {
    std::string name;
    uint16_t right_zone;
    char calc, read;
    int32_t ean_flags;
    uint32_t last_codeword;
    bool accepted;
  } cases[] = {
      {"wide zones", 500, '1', '2', 0, 45, true},
      {"narrow right zone, right digit", 50, '3', '3', 0, 45, true},
      {"narrow right zone, wrong digit", 50, '3', '4', 0, 45, false},
      {"rule off by flags bit 0", 50, '3', '4', 1, 45, true},
      {"not a UPC-E end guard", 50, '3', '4', 0, 44, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_finding();
    MockBehaviour ean;
    ean.start_pos = kCandidate;
    ean.codes = {1, 2, 3, 4, 5, 6, 7, c.last_codeword};
    ean.end_offset = 31;
    ean.mock_checks = true;
    ean.cd_calc[0] = c.calc;
    ean.cd_read[0] = c.read;
    install_mock(EAN, ean);
    symbconf(EAN).FLAGS = c.ean_flags;
    lead_in();
    bars(30);  // positions 2..31, 50 wide: the references are 200 * 4 / 7 = 114
    feed(ELEM_LIGHT, c.right_zone);  // position 32, where the read ends (s + 31)
    bars(5);
    EXPECT_EQ(feed(ELEM_TIMEOUT, 8192) == FIND_DECODED, c.accepted);
  }
}

TEST_F(FinderTest, CheckMethodsAreRecordedAndTextMethodsSeeTheStoredText) {
  MockBehaviour ean;
  ean.start_pos = kCandidate;
  ean.mock_checks = true;
  ean.cd_calc[0] = '8';
  ean.cd_read[0] = '5';
  ean.text = "1234567890125";
  install_mock(EAN, ean);
  lead_in();
  bars(20);
  ASSERT_EQ(feed(ELEM_TIMEOUT, 8192), FIND_DECODED);
  // "Check digit" is always evaluated: recorded even with cdmthd 0.
  EXPECT_EQ(barcode.bc.CHKDIGIT[0].CDC, '8');
  EXPECT_EQ(barcode.bc.CHKDIGIT[0].CDR, '5');
  EXPECT_EQ(barcode.bc.CHKDIGIT[0].ISASCII, 1);
  EXPECT_EQ(g_mocks[EAN].text_seen_by_check, "1234567890125");
}

TEST_F(FinderTest, AnOverwrittenPendingStartIsDroppedNotRead) {
  MockBehaviour c39;
  c39.start_width = kQuietZone;
  install_mock(C39, c39);
  lead_in();
  bars(10);
  ASSERT_TRUE(finder_state().start_pending);
  bars(kRingSize);  // the quiet zone's entry is overwritten
  EXPECT_EQ(feed(ELEM_TIMEOUT, 8192), FIND_NOTHING);
  EXPECT_TRUE(g_mocks[C39].reads.empty());
  EXPECT_FALSE(finder_state().start_pending);
}

TEST_F(FinderTest, APendingStartWithinTheRingIsStillRead) {
  MockBehaviour c39;
  c39.start_width = kQuietZone;
  install_mock(C39, c39);
  lead_in();
  bars(kRingSize - 2);  // the time-out overwrites the scan start: the quiet
                        // zone is the oldest element held
  EXPECT_EQ(feed(ELEM_TIMEOUT, 8192), FIND_DECODED);
  ASSERT_EQ(g_mocks[C39].reads.size(), 1u);
  EXPECT_EQ(g_mocks[C39].reads[0].s, kCandidate);
}

}  // namespace
}  // namespace gradex
